// A modal sheet of choices rising from the bottom: the destructive button
// first, then the others in order, the cancel button last. Once shown it
// sits in front of the window's content (behind alerts) and keeps itself
// alive until a button dismisses it; the delegate is weak.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class BarButtonItem;

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
 public:
  ZV_CLASS_NAME(ActionSheet, View)
  ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
              const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
              const std::vector<std::string>& otherButtonTitles = {});

  void setDelegate(const std::shared_ptr<ActionSheetDelegate>& d) { delegate_ = d; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }

  // Added buttons go after the others; a cancel button stays last.
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int buttonIndexForTitle(const std::string& title) const;
  int cancelButtonIndex = -1;
  int destructiveButtonIndex = -1;
  int firstOtherButtonIndex() const;

  // Every form shows the sheet in the key window (the view's window when it has one).
  void showInView(const std::shared_ptr<View>& view);
  void showFromToolbar(const std::shared_ptr<View>& toolbar) { showInView(toolbar); }
  void showFromTabBar(const std::shared_ptr<View>& tabBar) { showInView(tabBar); }
  void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
  void showFromRect(Rect rect, const std::shared_ptr<View>& view, bool animated);
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int index, bool animated);
  void userPressButton(int index);
  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
  // Drops every shown sheet without telling delegates.
  static void discardAll();

  void layoutSubviews() override;
  int overlayLevel() const override { return 2; }

  std::string title;
  ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> titles_;
  bool visible_ = false;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform
