/*
 * Makes the coupon feature known to the app: the two coupon lists as tab screens, and the layouts
 * of the coupon pages, the list row and the help list by interface file name. It has to run before
 * a coupon tab is opened or one of these layouts is loaded.
 */
#include "features/coupons/CouponScreens.h"

#include "features/coupons/CouponDetailViewController.h"
#include "features/coupons/CouponTableCell.h"
#include "features/coupons/CouponsViewController.h"
#include "features/coupons/QRCouponDetailViewController.h"
#include "features/coupons/QRCouponViewController.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void CouponScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<CouponsViewController>([](CouponsViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    // An item_id of 1 or more makes the list open that coupon by itself; 0 names none.
    screen.item_id = static_cast<int>(tab.item_id());
  });
  TabScreenRegistry::add<QRCouponViewController>([](QRCouponViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });

  auto& layouts = platform::LayoutRegistry::shared();
  // Four names lead to one loader, so a change to that layout alters the GPS and QR pages on both
  // phone and tablet.
  layouts.add(CouponDetailViewController::kInterfaceFile, CouponDetailViewController::loadInterfaceFile);
  layouts.add(CouponDetailViewController::kTabletInterfaceFile, CouponDetailViewController::loadInterfaceFile);
  layouts.add(QRCouponDetailViewController::kInterfaceFile, CouponDetailViewController::loadInterfaceFile);
  layouts.add(QRCouponDetailViewController::kTabletInterfaceFile, CouponDetailViewController::loadInterfaceFile);
  layouts.add(CouponTableCell::kInterfaceFile, CouponTableCell::loadInterfaceFile);
  DetailTableViewContoller::registerInterfaceFiles();
}

}  // namespace zv
