// The QR check-in coupon tab: the business's QR coupons with their progress,
// the camera scanner that counts a check-in for every coupon whose code the
// scanned QR code carries, the help list and the share sheet. Progress lives
// in the records store; the server only lists the coupons.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/coupons/QrCheckinTable.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/services/media/ZXingWidgetController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PopoverController.h"

namespace zv {

class DetailTableViewContoller;
class QRCouponDetailViewController;

// Hides the mini player (and shows the status bar) while a scanner shows; a
// hide still waiting when the scanner closes is called off, so the player
// comes back and stays.
class ScannerMusicBar {
 public:
  void hideAfter(double seconds);
  // The scanner has closed: no waiting hide goes out, the player shows.
  void scannerClosed();

 private:
  std::shared_ptr<int> pending_;
};

class QRCouponViewController : public PullToRefreshTableViewController,
                               public platform::ZXingDelegate,
                               public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(QRCouponViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 50;
  static constexpr unsigned kCacheSeconds = 2592000;
  static constexpr double kPhoneHideDelay = 2.0;

  QRCouponViewController() = default;

  int tab_id = 0;
  coupons::QrCheckinTable m_coupons;
  bool firstTimeInside = false;
  std::shared_ptr<platform::PopoverController> popOverController;
  // The scanner while it shows.
  std::shared_ptr<platform::ZXingWidgetController> scanner;

  // qrcoupons.php with the app code alone.
  static std::string couponsFeedURL();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didFinishFeed(const std::vector<const platform::Value*>& rows) override;
  std::string formatTwitterUpdate() override;

  void openRow(platform::IndexPath indexPath) override { moveToCouponsDetailViewController(indexPath.section, indexPath.row, false); }
  std::shared_ptr<QRCouponDetailViewController> moveToCouponsDetailViewController(int section, int row,
                                                                                  bool isOneRowOnly);
  // The same with the one-row flag, queued on the main loop.
  void moveToCouponDetailViewInBackGround(platform::IndexPath indexPath);

  // Opens the scanner, or says why it cannot.
  void camera();
  std::shared_ptr<DetailTableViewContoller> infoButtonAction();
  void reloadDatabaseRecordsForQRCoupons();

  void zxingControllerDidScanResult(platform::ZXingWidgetController& controller, const std::string& result) override;
  void zxingControllerDidCancel(platform::ZXingWidgetController& controller) override;

  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
  using PullToRefreshTableViewController::didDismissWithButtonIndex;

 private:
  void closeScanner();
  void showAlert(const std::string& title, const std::string& message, bool tellFriends);
  ScannerMusicBar musicBar_;
};

}  // namespace zv
