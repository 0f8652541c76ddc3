// The navigation controller behind a tab bar's More slot. It tells its tab
// bar controller whenever its stack changes, so screens opened from the
// More list go home when the user is back at the list.
#pragma once
#include <functional>

#include "platform/ui/NavigationController.h"

namespace platform {

class MoreNavigationController : public NavigationController {
 public:
  ZV_CLASS_NAME(MoreNavigationController, NavigationController)
  using NavigationController::NavigationController;
  // Set by the tab bar controller, capturing it weakly.
  std::function<void()> onStackChange;

 protected:
  void stackDidChange() override {
    if (onStackChange) onStackChange();
  }
};

}  // namespace platform
