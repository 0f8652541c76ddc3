// What a screen shows on the navigation bar while it is on top: the title
// (or a title view), the bar buttons left and right, and the back button
// the next screen shows for it. Owned by its view controller.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/BarButtonItem.h"

namespace platform {

class View;

class NavigationItem {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string t) : title(std::move(t)) {}

  std::string title;
  std::string prompt;
  std::shared_ptr<View> titleView;
  std::shared_ptr<BarButtonItem> leftBarButtonItem;
  std::shared_ptr<BarButtonItem> rightBarButtonItem;
  // Shown by the screen above this one in place of the default back button.
  std::shared_ptr<BarButtonItem> backBarButtonItem;
  bool hidesBackButton = false;
};

}  // namespace platform
