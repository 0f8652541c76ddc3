/*
 * Runs the QR coupon tab against a canned feed and a camera that shows QR pictures from a
 * temporary folder. Each test opens the list through the fixture, presses its buttons by label and
 * moves the main run loop's clock by hand, so the scanner's delays pass without real waiting.
 * Results are read from the alerts, from the counters in the shell's database and from the shell's
 * record of calls that show or hide the player.
 */
#include <gtest/gtest.h>

#include "features/coupons/CouponTableCell.h"
#include "features/coupons/QRCouponViewController.h"
#include "features/coupons/CouponScreens.h"
#include "features/coupons/testing/CouponPlaces.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/services/testing/QrCodePicture.h"
#include "testing/Golden.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

// Counts and flags go in as text, and the tests read the stored counters back as text too.
Value qrCoupon(const std::string& id, const std::string& title, const std::string& code, const std::string& target,
               const std::string& interval) {
  return Value{{"id", id},           {"title", title},          {"code", code},
               {"checkin_target", target}, {"checkin_interval", interval}, {"reusable", "0"}};
}

class QRCouponList : public zvtest::FeatureTabs {
 protected:
  QRCouponList() : FeatureTabs("coupontest", CouponScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    ASSERT_TRUE(platform::writeQrCodePng(pictures.path() / "harbour.png", "HARBOUR-CAFE"));
    // The same letters as the first picture in lower case, so only a comparison that minds case
    // can tell the two codes apart.
    ASSERT_TRUE(platform::writeQrCodePng(pictures.path() / "stranger.png", "harbour-cafe"));
  }
  void TearDown() override {
    // The frames are set through a static call and would otherwise stay in place for the next
    // test.
    platform::CameraFrameSource::setFrames({});
    FeatureTabs::TearDown();
  }
  std::shared_ptr<QRCouponViewController> openList(const Value& reply) {
    writeFeed("qrcoupons", reply);
    return open<QRCouponViewController>(
        Value{{"NavigationController", "YES"}, {"ViewController", "QRCouponViewController"}, {"TabLabel", "QR Coupons"}, {"tab_id", "76"}});
  }
  // The first two share a code and the third has its own. Targets of 3, 1 and 2 make one scan
  // leave one coupon in progress, one unlocked and one untouched.
  static Value threeCoupons() {
    return Value::array({qrCoupon("11", "Free espresso", "HARBOUR-CAFE", "3", "24"),
                         qrCoupon("12", "Cake of the day", "HARBOUR-CAFE", "1", "24"),
                         qrCoupon("13", "Boat trip", "QUAY-BOATS", "2", "24")});
  }
  // Shows the camera this picture, taps the camera button, and lets the scanner read it.
  std::shared_ptr<platform::AlertView> scan(const std::shared_ptr<QRCouponViewController>& tab, const char* picture) {
    platform::CameraFrameSource::setFrames({pictures.path() / picture});
    EXPECT_TRUE(driver.tap("Camera"));
    EXPECT_TRUE(tab->scanner);
    // One second is enough for the scanner to read the picture, yet shorter than the two-second
    // kPhoneHideDelay, so the hide is still waiting when the scanner closes.
    platform::RunLoop::main().advance(platform::Duration(1.0));
    platform::RunLoop::main().runUntilIdle();
    return shownAlert();
  }
  static std::string counter(const std::shared_ptr<QRCouponViewController>& tab, int row) {
    auto cell = std::dynamic_pointer_cast<CouponTableCell>(tab->masterTableView->cellForRowAtIndexPath({0, row}));
    // A missing row gives "(no row)", which keeps it apart from a row whose counter is blank.
    return cell ? cell->lblCheckins->text : "(no row)";
  }
  zvtest::TempDir pictures;
};

TEST_F(QRCouponList, OneScanCountsForEveryCouponSharingTheCode) {
  auto tab = openList(threeCoupons());
  ASSERT_TRUE(tab);
  auto requests = server->requestsTo("/iphone/qrcoupons.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}}));
  EXPECT_EQ(shell->database()->getQRCouponList()->size(), 3u);
  EXPECT_GOLDEN(tree(), "qr-list");

  auto alert = scan(tab, "harbour.png");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Congratulations!");  // the cake unlocks; the espresso is left at 2
  // OK and Tell Friends: scan results are shown with the sharing button, while the alerts from
  // camera() have OK alone.
  EXPECT_EQ(alert->numberOfButtons(), 2);
  EXPECT_FALSE(tab->scanner);
  EXPECT_EQ(top(), tab);
  // 3 less one check-in is 2, and 1 less one is 0. Coupon 13 has another code and keeps its 2.
  EXPECT_EQ(shell->database()->getQRCouponObject("11")->stringValue("checkins_left"), "2");
  EXPECT_EQ(shell->database()->getQRCouponObject("12")->stringValue("checkins_left"), "0");
  EXPECT_EQ(shell->database()->getQRCouponObject("13")->stringValue("checkins_left"), "2");
  // The row shows check-ins made over the target: 3 wanted with 2 left reads "1/3".
  EXPECT_EQ(counter(tab, 0), "1/3");
  EXPECT_EQ(counter(tab, 1), "Unlocked!");
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // Within the day: matched, nothing counted.
  alert = scan(tab, "harbour.png");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Too Soon");
  EXPECT_EQ(shell->database()->getQRCouponObject("11")->stringValue("checkins_left"), "2");
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // The same letters in another case are another code.
  alert = scan(tab, "stranger.png");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "No Coupon");
  EXPECT_EQ(alert->message, "Nothing matched that QR Code");
}

TEST_F(QRCouponList, ClosingTheScannerCallsOffTheWaitingHideOfThePlayer) {
  auto tab = openList(threeCoupons());
  platform::CameraFrameSource::setFrames({pictures.path() / "harbour.png"});
  ASSERT_TRUE(driver.tap("Camera"));
  ASSERT_TRUE(tab->scanner);
  ASSERT_TRUE(driver.tap("Cancel"));
  // Three seconds go past the two-second delay, so a hide that was still alive would have added a
  // false to the list checked next.
  platform::RunLoop::main().advance(platform::Duration(3.0));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shell->musicBarShown, std::vector<bool>{true});
  EXPECT_FALSE(tab->scanner);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_EQ(shell->database()->getQRCouponObject("11")->stringValue("checkins_left"), "3");
  // Left open, the scanner hides the player after two seconds, and shows the
  // status bar (hidden before, as a full-screen player leaves it).
  platform::Application::shared().setStatusBarHidden(true);
  ASSERT_TRUE(driver.tap("Camera"));
  // At 0.3 seconds neither the hide nor the reading of the code, which is still before the camera,
  // has happened.
  platform::RunLoop::main().advance(platform::Duration(0.3));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shell->musicBarShown, std::vector<bool>{true});
  EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
  // With no picture to read, the scanner stays open while the clock passes the two-second mark.
  platform::CameraFrameSource::setFrames({});
  platform::RunLoop::main().advance(platform::Duration(2.0));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shell->musicBarShown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
  EXPECT_GOLDEN(tree(), "qr-list-scanner");
}

TEST_F(QRCouponList, NoCouponsOrNoCameraSayWhyThereIsNoScanner) {
  {
    // An empty list arrives as one placeholder row, not as an empty array. It gets no counter and
    // no database record, and camera() must see through it.
    auto tab = openList(Value::array({Value{{"id", "0"}, {"title", "No coupons"}}}));
    EXPECT_EQ(counter(tab, 0), "");
    EXPECT_FALSE(shell->database()->getQRCouponList());
    ASSERT_TRUE(driver.tap("Camera"));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title, "No coupons");
    EXPECT_EQ(shownAlert()->message, "Currently there are no coupons available");
    EXPECT_FALSE(tab->scanner);
    ASSERT_TRUE(driver.pressAlertButton("OK"));
  }
  auto profile = platform::Device::profile();
  profile.hasCamera = false;
  platform::Device::setProfile(profile);
  // The placeholder reply may be kept for kCacheSeconds, 30 days, so time has to move on before
  // the second opening asks for the three coupons.
  zvtest::monthPasses();
  auto tab = openList(threeCoupons());
  ASSERT_TRUE(driver.tap("Camera"));
  ASSERT_TRUE(shownAlert());
  // There are coupons this time, so camera() gets past its first check and stops at the second.
  EXPECT_EQ(shownAlert()->title, "No Camera");
  EXPECT_FALSE(tab->scanner);
  EXPECT_GOLDEN(tree(), "qr-list-no-camera");
}

}  // namespace
}  // namespace zv
