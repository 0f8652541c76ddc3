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
#include "platform/ui/ModalButtonView.h"

namespace platform {

class AlertView : public ModalButtonView<AlertView, AlertViewDelegate> {
 public:
  ZV_CLASS_NAME(AlertView, View)
  AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
            const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});


  int addButtonWithTitle(const std::string& title);
  int cancelButtonIndex = -1;
  int firstOtherButtonIndex() const { return otherStart_ < numberOfButtons() ? otherStart_ : -1; }

  void show();
  // Alerts shown and not yet dismissed, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  void layoutSubviews() override;
  int overlayLevel() const override { return 3; }

  std::string title;
  std::string message;
  // The box that holds the texts and buttons; a caller's own views (an entry
  // field) go in it, in its coordinates.
  const std::shared_ptr<View>& contentBox() const { return box_; }

 private:
  int otherStart_ = 0;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
};

}  // namespace platform
