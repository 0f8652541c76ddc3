/*
 * Keeps one item in the bar's right slot: the first enable creates it, later calls only switch its
 * enabled flag.
 */
#include "framework/screens/RefreshButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

void enableRefreshButton(platform::NavigationItem& item, std::function<void()> refresh) {
  // An item already there keeps its own action; the refresh passed now is dropped.
  if (item.rightBarButtonItem) {
    item.rightBarButtonItem->enabled = true;
    return;
  }
  item.rightBarButtonItem =
      std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Refresh, std::move(refresh));
}

void disableRefreshButton(platform::NavigationItem& item) {
  if (auto& right = item.rightBarButtonItem) right->enabled = false;
}

}  // namespace zv
