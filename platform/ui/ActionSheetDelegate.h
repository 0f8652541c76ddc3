// Told which button of an action sheet the user pressed, and when it goes.
#pragma once

namespace platform {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void willPresentActionSheet(ActionSheet&) {}
  virtual void didPresentActionSheet(ActionSheet&) {}
  virtual void willDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void didDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
};

}  // namespace platform
