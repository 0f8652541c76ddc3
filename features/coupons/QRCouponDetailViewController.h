// One QR check-in coupon's page: the GPS coupon page's look, progress,
// picture, redeem and sharing, with the camera scanner in place of the
// position: Check In scans this coupon's code alone. Opened on its own, it
// offers a Back button to the list.
#pragma once
#include <memory>
#include <string>

#include "features/coupons/CouponDetailViewController.h"
#include "features/coupons/QRCouponViewController.h"
#include "platform/services/media/ZXingWidgetController.h"
#include "platform/ui/PopoverController.h"

namespace zv {

class QRCouponDetailViewController : public CouponDetailViewController, public platform::ZXingDelegate {
 public:
  ZV_CLASS_NAME(QRCouponDetailViewController, CouponDetailViewController)
  static constexpr const char* kInterfaceFile = "QRCouponDetailViewController";
  static constexpr const char* kTabletInterfaceFile = "QRCouponDetailViewController-iPad";

  QRCouponDetailViewController();

  std::shared_ptr<platform::PopoverController> popOverController;
  std::shared_ptr<platform::ZXingWidgetController> scanner;

  void viewDidLoad() override;
  void populateFromDetail() override;
  // Opens the scanner for this coupon.
  void checkin() override;
  void camera();
  void redeem() override;
  // Back to the list's root.
  void moveBack();

  void zxingControllerDidScanResult(platform::ZXingWidgetController& controller, const std::string& result) override;
  void zxingControllerDidCancel(platform::ZXingWidgetController& controller) override;

 protected:
  std::string detailFeedName() const override { return "qrcoupon_detail"; }
  bool findsLocation() const override { return false; }

 private:
  void closeScanner();
  ScannerMusicBar musicBar_;
};

}  // namespace zv
