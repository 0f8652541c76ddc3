// What the GPS and the QR coupon lists share: each opens a coupon page by
// itself as its rows fill, the only coupon once per appearance, or the coupon
// the tab descriptor's item_id names, once.
#pragma once
#include <optional>

#include "framework/screens/ListRows.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace zv::coupons {

// Called as row indexPath fills with item; later is the list's own step that
// opens the page a moment after (the rows settle first).
template <class List>
void openFilledRowByItself(List& list, const platform::Value& item, platform::IndexPath indexPath,
                           void (List::*later)(platform::IndexPath)) {
  std::optional<platform::IndexPath> open;
  if (!list.masterData.empty() && list.masterData.front().size() == 1 && !list.firstTimeInside) {
    // Once per appearance: a row filled again by a reload opens nothing more.
    list.firstTimeInside = true;
    open = platform::IndexPath{0, 0};
  } else if (list.item_id >= 1 && platform::intValue(item, "id") == list.item_id) {
    list.item_id = 0;
    open = indexPath;
  }
  if (open) listings::openLater(list, *open, later);
}

// The list's later step: the page of the row, as the only one shown.
template <class List>
void openCouponPageSoon(List& list, platform::IndexPath indexPath) {
  std::weak_ptr<List> weak = list.template sharedAs<List>();
  platform::RunLoop::main().post([weak, indexPath] {
    if (auto self = weak.lock()) self->moveToCouponsDetailViewController(indexPath.section, indexPath.row, true);
  });
}

}  // namespace zv::coupons
