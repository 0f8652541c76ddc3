// A modal alert: title, message and buttons (the cancel button first, then
// the others in order). Once shown it sits in front of the key window and
// keeps itself alive until a button dismisses it; the delegate is weak.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class AlertView : public View {
 public:
  ZV_CLASS_NAME(AlertView, View)
  AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
            const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});

  void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int buttonIndexForTitle(const std::string& title) const;
  int cancelButtonIndex = -1;
  int firstOtherButtonIndex() const { return otherStart_ < numberOfButtons() ? otherStart_ : -1; }

  void show();
  bool isVisible() const { return visible_; }
  // Programmatic dismissal: will/didDismiss, no click.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // The user pressed button index: clickedButtonAtIndex, then dismissal.
  void userPressButton(int index);
  // Alerts shown and not yet dismissed, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  // Drops every shown alert without telling delegates: a fresh start when
  // the whole interface is rebuilt, and between tests.
  static void discardAll();

  void layoutSubviews() override;
  int overlayLevel() const override { return 3; }
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

  std::string title;
  std::string message;

 private:
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> titles_;
  int otherStart_ = 0;
  bool visible_ = false;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform
