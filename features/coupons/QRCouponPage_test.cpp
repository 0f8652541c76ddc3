/*
 * Tests the page of one QR coupon, reached by a tap in a list of two or opened by itself when the
 * list has only one. The list and the page work on the same database record, so the tests write a
 * counter through the page's managedObject and read it back from the shell's database. Scans go
 * through the Check In button with a picture set as the camera's frame, and the run loop's clock
 * is moved by hand to get past the check-in interval.
 */
#include <gtest/gtest.h>

#include "features/coupons/QRCouponDetailViewController.h"
#include "features/coupons/QRCouponViewController.h"
#include "features/coupons/CouponScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/images/ImageDecoding.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/system/Application.h"
#include "platform/services/testing/QrCodePicture.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

// The title is built from the id, and openPage finds the row to tap by that text. The interval is
// fixed at 24 hours, which the clock steps in the tests rely on.
Value qrRow(const std::string& id, const std::string& code, const std::string& target, const std::string& reusable) {
  return Value{{"id", id},     {"title", "QR coupon " + id}, {"code", code}, {"checkin_target", target},
               {"checkin_interval", "24"}, {"reusable", reusable}};
}

class QRCouponPage : public zvtest::FeatureTabs {
 protected:
  QRCouponPage() : FeatureTabs("coupontest", CouponScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    addPicture("boat.png", zvtest::solidPng(30, 20, {20, 80, 200, 255}));
    ASSERT_TRUE(platform::writeQrCodePng(pictures.path() / "mine.png", "MINE"));
    ASSERT_TRUE(platform::writeQrCodePng(pictures.path() / "theirs.png", "THEIRS"));
  }
  void TearDown() override {
    platform::CameraFrameSource::setFrames({});
    // Decoding still under way is finished before the base fixture takes down what it may depend
    // on.
    waitForImageDecoding();
    FeatureTabs::TearDown();
  }
  // The list of the two coupons and the page of the first, opened with a tap.
  std::shared_ptr<QRCouponDetailViewController> openPage(const std::string& reusable = "0") {
    // The second coupon does two jobs: it stops the list from opening a lone coupon by itself, and
    // its code serves as a valid one that belongs to another page.
    writeFeed("qrcoupons", Value::array({qrRow("21", "MINE", "2", reusable), qrRow("22", "THEIRS", "3", "0")}));
    writeFeed("qrcoupon_detail@id=21",
              Value::array({Value{{"description", "A free boat trip"}, {"image", urlOf("boat.png")}}}));
    tab = open<QRCouponViewController>(
        Value{{"NavigationController", "YES"}, {"ViewController", "QRCouponViewController"}, {"TabLabel", "QR Coupons"}, {"tab_id", "76"}});
    EXPECT_TRUE(driver.tap("QR coupon 21"));
    auto page = topAs<QRCouponDetailViewController>();
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    EXPECT_TRUE(runUntil([&] { return !page->activeDownload; }));
    // With sharing switched off, closing a scan's alert leaves no share sheet in the way of the
    // next step. A test that wants the sheet turns the switch on again.
    page->swtchShareWithFriends->setOn(false);
    return page;
  }
  std::shared_ptr<platform::AlertView> scanOnPage(const char* picture) {
    platform::CameraFrameSource::setFrames({pictures.path() / picture});
    EXPECT_TRUE(driver.tap("Check In"));
    platform::RunLoop::main().advance(platform::Duration(1.0));
    platform::RunLoop::main().runUntilIdle();
    return shownAlert();
  }
  // Looks the record up afresh on each call, so it shows what the store holds and not what the
  // page displays.
  std::string left() { return shell->database()->getQRCouponObject("21")->stringValue("checkins_left"); }

  zvtest::TempDir pictures;
  std::shared_ptr<QRCouponViewController> tab;
};

TEST_F(QRCouponPage, ScanningThisCouponsCodeCountsAndAnotherCodeDoesNot) {
  auto page = openPage();
  ASSERT_TRUE(page);
  auto requests = server->requestsTo("/iphone/qrcoupon_detail.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{
                                   {"app_code", business}, {"device", "iphone"}, {"id", "21"}, {"version", "4"}}));
  EXPECT_EQ(page->lblDescription->text, "You need to check in another 2 times before you can use this coupon");
  EXPECT_GOLDEN(tree(), "qr-coupon-locked");

  // Another listed coupon's code counts nothing here. The scanner hides the
  // player and shows the status bar (hidden before, as a full-screen player leaves it).
  platform::Application::shared().setStatusBarHidden(true);
  auto alert = scanOnPage("theirs.png");
  ASSERT_TRUE(alert);
  EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
  EXPECT_EQ(alert->title, "No Coupon");
  // A scan's result carries tag 2, while the redeem question in the next test carries tag 1.
  EXPECT_EQ(alert->tag, 2);
  EXPECT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(shell->database()->getQRCouponObject("22")->stringValue("checkins_left"), "3");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(top(), page);

  // The first counted scan takes the counter from 2 to 1. The refused scan before it did not start
  // the interval, or this one would be too soon.
  EXPECT_EQ(scanOnPage("mine.png")->title, "Almost there...");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  // One second more than the 24-hour interval, so the second scan counts and takes the counter
  // from 1 to 0.
  platform::RunLoop::main().advance(platform::Duration(24 * 3600.0 + 1));
  page->swtchShareWithFriends->setOn(true);
  EXPECT_EQ(scanOnPage("mine.png")->title, "Congratulations!");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);  // the share switch is on
  // Index -1 is no button of the sheet, so it closes without a sharing choice.
  platform::ActionSheet::visibleSheets().front()->dismissWithClickedButtonIndex(-1, false);
  EXPECT_EQ(left(), "0");
  // Unlocking and redeeming are separate steps: the counter is at 0 but the redeemed flag is still
  // unset.
  EXPECT_EQ(shell->database()->getQRCouponObject("21")->stringValue("redeemed"), "0");
  settle();
  waitForImageDecoding();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(page->imgCoupon->image);
  EXPECT_FALSE(page->btnRedeem->hidden);
  // Three scans, each hiding the player while the scanner is open and showing it again on closing.
  // The refused scan makes the same pair of calls as the counted ones.
  EXPECT_EQ(shell->musicBarShown, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_GOLDEN(tree(), "qr-coupon-unlocked");
}

TEST_F(QRCouponPage, ARedeemedCouponShowsItsMarkAndAScanAfterTheIntervalIsTooSoon) {
  auto page = openPage();
  ASSERT_TRUE(page);
  // Sets the counter straight to 0 in place of two scans a day apart. The page shows the change
  // only after populateFromDetail runs again.
  page->managedObject->setValue("checkins_left", std::string("0"));
  page->populateFromDetail();
  ASSERT_TRUE(driver.tap("Redeem"));
  auto confirm = shownAlert();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->tag, 1);
  EXPECT_EQ(confirm->message, "Are you sure you want to redeem this coupon?");
  ASSERT_TRUE(driver.pressAlertButton("Yes"));
  // Redeeming a coupon that is not reusable moves the counter from 0 to -1, which is how the page
  // tells redeemed from unlocked.
  EXPECT_EQ(left(), "-1");
  EXPECT_FALSE(page->lblRedeemed->hidden);
  EXPECT_EQ(page->lblSeverDescription->text, "A free boat trip");
  EXPECT_FALSE(page->btnCheckIn->hidden);
  settle();
  waitForImageDecoding();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_GOLDEN(tree(), "qr-coupon-redeemed-mark");

  // 25 hours is past the 24-hour interval, so the refusal below comes from the coupon's redeemed
  // state and not from the clock.
  platform::RunLoop::main().advance(platform::Duration(25 * 3600.0));
  auto alert = scanOnPage("mine.png");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Too Soon");
  EXPECT_EQ(left(), "-1");
  EXPECT_TRUE(shell->database()->getQRCouponObject("21")->dateValue("last_checkin"));
}

TEST_F(QRCouponPage, EachCounterStateHasItsPage) {
  // Each case gives the two stored fields and what the page must show for them. Check In has no
  // column because it is expected to be hidden exactly when Redeem shows.
  struct Case {
    const char* counter;
    const char* reusable;
    bool description;  // the business's text shows
    bool mark;
    bool redeem;
    const char* locked;  // lblDescription
  };
  // A counter of -1 appears twice because reusable decides the outcome: with "1" the page has
  // neither text nor mark, with "0" it has both.
  const Case cases[] = {
      {"2", "0", false, false, false, "You need to check in another 2 times before you can use this coupon"},
      {"0", "0", true, false, true, ""},
      {"-1", "1", false, false, false, ""},
      {"-1", "0", true, true, false, ""},
      {"-3", "1", false, false, false, "You need to check in another -3 times before you can use this coupon"},
  };
  auto page = openPage();
  ASSERT_TRUE(page);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.counter) + " reusable " + c.reusable);
    // One page and one record serve all the cases, so both fields are set each time and nothing
    // carries over from the case before.
    page->managedObject->setValue("checkins_left", std::string(c.counter));
    page->managedObject->setValue("reusable", std::string(c.reusable));
    page->populateFromDetail();
    EXPECT_EQ(!page->lblSeverDescription->text.empty(), c.description);
    EXPECT_EQ(!page->lblRedeemed->hidden, c.mark);
    EXPECT_EQ(!page->btnRedeem->hidden, c.redeem);
    EXPECT_EQ(page->btnCheckIn->hidden, c.redeem);
    EXPECT_EQ(page->lblDescription->text, c.locked);
    settle();
    waitForImageDecoding();
    platform::RunLoop::main().runUntilIdle();
    // The suffix keeps the two -1 cases in separate goldens: "qr-coupon-left_-1_reusable" and
    // "qr-coupon-left_-1".
    EXPECT_GOLDEN(tree(), std::string("qr-coupon-left_") + c.counter + (std::string(c.reusable) == "1" ? "_reusable" : ""));
  }
}

TEST_F(QRCouponPage, ASingleCouponOpensByItselfWithABackButtonToTheList) {
  writeFeed("qrcoupons", Value::array({qrRow("21", "MINE", "2", "0")}));
  writeFeed("qrcoupon_detail", Value::array({Value{{"description", "d"}, {"image", ""}}}));
  tab = open<QRCouponViewController>(
      Value{{"NavigationController", "YES"}, {"ViewController", "QRCouponViewController"}, {"TabLabel", "QR Coupons"}, {"tab_id", "76"}});
  // No row is tapped here. The page opens on a short delay after the list's only row is filled,
  // and half a second covers it.
  platform::RunLoop::main().advance(platform::Duration(0.5));
  platform::RunLoop::main().runUntilIdle();
  auto page = topAs<QRCouponDetailViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(navigation->viewControllers().size(), 2u);  // opened once, however often the row was filled
  ASSERT_TRUE(page->onlyOneRow);
  ASSERT_TRUE(driver.tap("Back"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(top(), tab);
  // Back on the list, the tab-bar layout opens the single coupon again half a second later.
  platform::RunLoop::main().advance(platform::Duration(0.6));
  platform::RunLoop::main().runUntilIdle();
  auto again = topAs<QRCouponDetailViewController>();
  ASSERT_TRUE(again);
  // The list builds a new page at each opening. The test still holds the first one, so the two
  // pointers cannot match by reuse of its memory.
  EXPECT_NE(again, page);
  EXPECT_TRUE(again->onlyOneRow);
  // The list and one page: the first page was taken off the stack by Back and does not lie under
  // the new one.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(runUntil([&] { return !again->activeDownload; }));
  EXPECT_GOLDEN(tree(), "qr-coupon-reopened");
}

}  // namespace
}  // namespace zv
