// The screen bases' reload button in the navigation bar: made on the first
// load that ends, then only enabled and disabled, so a reload can't be asked
// for while one runs.
#pragma once
#include <functional>

namespace platform {
class NavigationItem;
}

namespace zv {

void enableRefreshButton(platform::NavigationItem& item, std::function<void()> refresh);
void disableRefreshButton(platform::NavigationItem& item);

}  // namespace zv
