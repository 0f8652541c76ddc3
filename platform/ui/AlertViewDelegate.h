// Told which button of an alert the user pressed, and when it goes.
#pragma once

namespace platform {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void willPresentAlertView(AlertView&) {}
  virtual void didPresentAlertView(AlertView&) {}
  virtual void willDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void didDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

}  // namespace platform
