/*
 * Drives one coupon's page through a real coupon list: the fixture writes the list and page
 * replies, taps the first coupon's title and waits until the page has its data. The tests then
 * press the page's buttons, move the device and the clock, and compare labels, alerts, the stored
 * record and golden view trees. Progress lives in the record's checkins_left, which runs down to 0
 * when unlocked and -1 when redeemed. Alerts stay up until a test answers them, and the share
 * sheet follows from that answer.
 */
#include <gtest/gtest.h>

#include "features/coupons/CheckinPointsMap.h"
#include "features/coupons/CouponDetailViewController.h"
#include "features/coupons/CouponsViewController.h"
#include "features/coupons/testing/CouponPlaces.h"
#include "features/coupons/CouponScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/images/ImageDecoding.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/Digest.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Coordinate;
using platform::Value;

using zvtest::kShop;
using zvtest::north;
using zvtest::point;

class CouponPage : public zvtest::FeatureTabs {
 protected:
  CouponPage() : FeatureTabs("coupontest", CouponScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The picture that teaPage() names through urlOf(), so a coupon that unlocks has something to
    // load.
    addPicture("tea.png", zvtest::solidPng(30, 20, {200, 120, 40, 255}));
  }
  // Decoding is waited for before the base takes its parts down, so that no decode is still
  // running by then.
  void TearDown() override {
    waitForImageDecoding();
    FeatureTabs::TearDown();
  }
  // The range is fixed at 100 m, which the distances in the tests lean on: 10 m from a point
  // counts as there, 3000 m does not.
  static Value coupon(const std::string& id, const std::string& target, const std::string& interval,
                      const std::string& reusable, Value locations) {
    return Value{{"id", id},           {"title", "Coupon " + id}, {"checkin_target", target},
                 {"checkin_interval", interval}, {"reusable", reusable}, {"distance", "100"},
                 {"locations", std::move(locations)}};
  }
  // The list of these coupons (two at least, so none opens by itself) and the page of the first.
  std::shared_ptr<CouponDetailViewController> openPage(const Value& reply, const Value& page) {
    writeFeed("coupons", reply);
    // The page's reply is filed under the first coupon's id, so a page asking for another id does
    // not get it.
    writeFeed("coupon_detail@id=" + platform::stringValue(reply[0], "id"), Value::array({page}));
    tab = open<CouponsViewController>(
        Value{{"NavigationController", "YES"}, {"ViewController", "CouponsViewController"}, {"TabLabel", "Coupons"}, {"tab_id", "75"}});
    EXPECT_TRUE(driver.tap(platform::stringValue(reply[0], "title")));
    auto shown = topAs<CouponDetailViewController>();
    EXPECT_TRUE(shown);
    if (!shown) return nullptr;
    // The order matters: the reply must be in before a picture can start to load, the decoding
    // must end before its result can be handed over, and the main loop runs last to carry out
    // whatever that left queued.
    EXPECT_TRUE(runUntil([&] { return !shown->activeDownload; }));
    settle();
    waitForImageDecoding();
    platform::RunLoop::main().runUntilIdle();
    return shown;
  }
  Value teaPage() const { return Value{{"description", "Two cream teas for one"}, {"image", urlOf("tea.png")}}; }
  // Filler that makes the list two rows long. Its point is 9 km from the shop, so check-ins near
  // the shop leave it alone and it cannot change which alert is shown.
  static Value other() { return coupon("99", "5", "24", "0", Value::array({point(north(kShop, 9000))})); }

  // Returns the alert's title and message but leaves the alert up, so the caller must press OK
  // before tapping anything else. That lets a test change the share switch between the report and
  // its answer. With no alert it returns two empty strings, which fail the caller's comparison.
  std::pair<std::string, std::string> checkInOnPage() {
    EXPECT_TRUE(driver.tap("Check In"));
    platform::RunLoop::main().runUntilIdle();
    auto alert = shownAlert();
    if (!alert) return {};
    EXPECT_EQ(alert->numberOfButtons(), 1);
    return {alert->title, alert->message};
  }

  // Kept in the fixture so that a test that loops over cases can drop the old list with reset()
  // before it opens the next.
  std::shared_ptr<CouponsViewController> tab;
};

TEST_F(CouponPage, ALockedCouponSaysHowManyCheckInsAreToGo) {
  auto page = openPage(Value::array({coupon("7", "3", "24", "0", Value::array({point(kShop)})), other()}), teaPage());
  ASSERT_TRUE(page);
  auto requests = server->requestsTo("/iphone/coupon_detail.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{
                                   {"app_code", business}, {"device", "iphone"}, {"id", "7"}, {"version", "4"}}));
  // Nothing is counted yet, so with a target of 3 the text asks for 3 more and the counter reads
  // 0/3.
  EXPECT_EQ(page->lblDescription->text, "You need to check in another 3 times before you can use this coupon");
  EXPECT_EQ(page->lblCounterDetails->text, "0/3");
  EXPECT_FALSE(page->btnCheckIn->hidden);
  EXPECT_TRUE(page->btnRedeem->hidden);
  // The reply does name a picture, but a locked coupon must not show it.
  EXPECT_FALSE(page->imgCoupon->image);
  EXPECT_GOLDEN(tree(), "coupon-locked");
}

TEST_F(CouponPage, TheCheckInThatUnlocksShowsThePictureAndRedeem) {
  // Two points of the coupon in range, a day's interval: one check-in counts once.
  auto page = openPage(
      Value::array({coupon("7", "2", "24", "0", Value::array({point(kShop), point(north(kShop, 20))})), other()}),
      teaPage());
  ASSERT_TRUE(page);
  // Off, so that answering the first two alerts raises no share sheet over the page.
  page->swtchShareWithFriends->setOn(false);
  zvtest::standAt(north(kShop, 10));
  using Said = std::pair<std::string, std::string>;
  // The user is 10 m from each of the two points. Counted per point, this would take the target of
  // 2 straight to 0 and say "Congratulations!"; counted once, 1 is left.
  EXPECT_EQ(checkInOnPage(), (Said{"Almost there...", "Just checkin once more for a coupon!"}));
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(page->lblCounterDetails->text, "1/2");
  EXPECT_EQ(checkInOnPage().first, "Too soon!");
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // One second past the 24-hour interval, so the next check-in is due whichever way the limit
  // itself is treated.
  platform::RunLoop::main().advance(platform::Duration(24 * 3600.0 + 1));
  EXPECT_EQ(checkInOnPage().first, "Congratulations!");
  // Switched on after the check-in was reported but before OK, which shows that the switch is read
  // when the alert is answered and not when the button is pressed.
  page->swtchShareWithFriends->setOn(true);
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);  // the share switch is on
  platform::ActionSheet::visibleSheets().front()->dismissWithClickedButtonIndex(-1, false);
  settle();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->lblCounterDetails->text, "2/2");
  EXPECT_EQ(page->lblSeverDescription->text, "Two cream teas for one");
  EXPECT_TRUE(page->imgCoupon->image);
  EXPECT_FALSE(page->btnRedeem->hidden);
  EXPECT_EQ(page->btnText->text, "Redeem");
  // Unlocking alone does not redeem: the record says so until the user confirms with "Yes".
  EXPECT_EQ(shell->database()->getCouponObject("7")->stringValue("redeemed"), "0");
  EXPECT_GOLDEN(tree(), "coupon-unlocked");

  // Redeemed (single-use), a day on, still at both points: nothing to count,
  // and the second point does not make it a too-soon second check-in.
  page->swtchShareWithFriends->setOn(false);
  ASSERT_TRUE(driver.tap("Redeem"));
  ASSERT_TRUE(driver.pressAlertButton("Yes"));
  platform::RunLoop::main().advance(platform::Duration(24 * 3600.0 + 1));
  EXPECT_EQ(checkInOnPage(), (Said{"Nothing to unlock", "All coupons are already unlocked!"}));
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  // The counter went 2, 1, 0 and then -1 on redeeming. The check-in just made must leave it at -1,
  // or the redeemed coupon would count down further.
  EXPECT_EQ(shell->database()->getCouponObject("7")->stringValue("checkins_left"), "-1");
}

TEST_F(CouponPage, RedeemingAsksFirstAndThenMarksTheCoupon) {
  // The expectations after the answer: counter is the stored checkins_left, mark is whether the
  // redeemed label shows, and checkIn is whether the check-in button is back.
  struct Case {
    const char* name;
    const char* reusable;
    const char* answer;
    const char* counter;
    bool mark;
    bool checkIn;
  };
  const Case cases[] = {
      {"no keeps it unlocked", "0", "No", "0", false, false},
      {"yes on a single-use coupon", "0", "Yes", "-1", true, true},
      {"yes on a reusable coupon", "1", "Yes", "-1", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = openPage(Value::array({coupon("8", "1", "24", c.reusable, Value::array({point(kShop)})), other()}),
                         teaPage());
    ASSERT_TRUE(page);
    page->swtchShareWithFriends->setOn(false);
    // Sets the record to unlocked without any check-in; populateFromDetail() then redraws the page
    // from it, which brings up the Redeem button.
    page->managedObject->setValue("checkins_left", std::string("0"));
    page->populateFromDetail();
    ASSERT_TRUE(driver.tap("Redeem"));
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Redeem");
    EXPECT_EQ(alert->message, "Are you sure you want to redeem this coupon?");
    ASSERT_TRUE(driver.pressAlertButton(c.answer));
    EXPECT_EQ(shell->database()->getCouponObject("8")->stringValue("checkins_left"), c.counter);
    EXPECT_EQ(!page->lblRedeemed->hidden, c.mark);
    EXPECT_EQ(!page->btnCheckIn->hidden, c.checkIn);
    if (c.mark) EXPECT_GOLDEN(tree(), "coupon-redeemed");
    tab.reset();
    // Both records are deleted and the deletion saved, so the next round starts coupon 8 afresh
    // and not with the -1 and reusable value of this one.
    shell->database()->managedObjectContext()->deleteObject(shell->database()->getCouponObject("8"));
    shell->database()->managedObjectContext()->deleteObject(shell->database()->getCouponObject("99"));
    shell->database()->saveContext();
    zvtest::monthPasses();
  }
}

TEST_F(CouponPage, AnImageOfMoreThanAHundredCharactersIsThePictureItself) {
  std::string inlinePicture = platform::base64Encode(zvtest::solidPng(40, 40, {10, 200, 10, 255}));
  ASSERT_GT(inlinePicture.size(), 100u);
  // A working picture address padded with a query to exactly 100 characters, the longest that
  // still counts as an address. The address before the padding must be shorter than that, because
  // the unsigned subtraction would wrap round.
  std::string hundred = urlOf("tea.png?") + std::string(100 - urlOf("tea.png?").size(), 'x');
  ASSERT_EQ(hundred.size(), 100u);
  struct Case {
    std::string image;
    const char* counter;
    const char* reusable;
    bool loads;
    bool picture;
  };
  const Case cases[] = {
      {inlinePicture, "0", "0", false, true},
      {hundred, "0", "0", true, true},
      // Redeemed and reusable: the page empties the picture, and the inline
      // one being decoded meanwhile stays away.
      {inlinePicture, "-1", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.image.size()) + " counter " + c.counter);
    auto reply = Value::array({coupon("9", "1", "0", c.reusable, Value::array({point(kShop)})), other()});
    auto page = openPage(reply, Value{{"description", "d"}, {"image", c.image}});
    ASSERT_TRUE(page);
    // The records are not deleted between these rounds, so the counter and the reusable flag are
    // set on the record by hand each time.
    page->managedObject->setValue("checkins_left", std::string(c.counter));
    page->managedObject->setValue("reusable", std::string(c.reusable));
    page->populateFromDetail();
    // Checked before anything settles: populateFromDetail() decides at once whether a loader is
    // needed. An inline picture needs none, and its image appears only after the decoding below.
    EXPECT_EQ(static_cast<bool>(page->imageLoader), c.loads);
    settle();
    waitForImageDecoding();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(static_cast<bool>(page->imgCoupon->image), c.picture);
    if (!c.picture) EXPECT_GOLDEN(tree(), "coupon-redeemed-reusable");
    tab.reset();
    zvtest::monthPasses();
  }
}

TEST_F(CouponPage, OutOfRangeShowsTheCouponsOwnPointsAndTheShareSheetAfter) {
  auto page = openPage(Value::array({coupon("7", "3", "24", "0", Value::array({point(kShop), point(north(kShop, 50))})),
                                     other()}),
                       teaPage());
  ASSERT_TRUE(page);
  // 3000 m north of the shop is 2950 m from the nearer of the coupon's points and 6000 m from the
  // other coupon's, all well beyond 100 m.
  zvtest::standAt(north(kShop, 3000));
  ASSERT_TRUE(driver.tap("Check In"));
  platform::RunLoop::main().runUntilIdle();
  auto map = topAs<coupons::MapViewController>();
  ASSERT_TRUE(map);
  int pins = 0;
  // Pins are counted by title, so anything else on the map does not matter. The other coupon's
  // point would make it 3.
  for (const auto& pin : map->mapView->annotations()) pins += pin->title() == "Checkin Point";
  EXPECT_EQ(pins, 2);  // this coupon's own points only
  EXPECT_GOLDEN(tree(), "coupon-out-of-range-points");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  // The test never touches the share switch, so the sheet shows that it starts on, and that a
  // failed check-in offers sharing too.
  EXPECT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);
  EXPECT_EQ(shell->database()->getCouponObject("7")->stringValue("checkins_left"), "3");
}

TEST_F(CouponPage, ASingleCouponOpensByItselfAndItemIdOpensItsCoupon) {
  writeFeed("coupons", Value::array({coupon("5", "3", "24", "0", Value::array({point(kShop)}))}));
  writeFeed("coupon_detail", Value::array({teaPage()}));
  tab = open<CouponsViewController>(
      Value{{"NavigationController", "YES"}, {"ViewController", "CouponsViewController"}, {"TabLabel", "Coupons"}, {"tab_id", "75"}});
  // The list is still on top right after loading, because the page is opened by a step posted to
  // the main loop; the clock has to move before it appears.
  EXPECT_EQ(top(), tab);
  platform::RunLoop::main().advance(platform::Duration(0.5));
  platform::RunLoop::main().runUntilIdle();
  auto page = topAs<CouponDetailViewController>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->onlyOneRow);

  // With two coupons the rule for a single one no longer applies, so it is the descriptor's
  // item_id of 99 that picks the second row.
  writeFeed("coupons", Value::array({coupon("5", "3", "24", "0", Value::array({point(kShop)})), other()}));
  zvtest::monthPasses();
  tab = open<CouponsViewController>(Value{
      {"NavigationController", "YES"}, {"ViewController", "CouponsViewController"}, {"TabLabel", "Coupons"}, {"tab_id", "75"}, {"item_id", "99"}});
  platform::RunLoop::main().advance(platform::Duration(0.5));
  platform::RunLoop::main().runUntilIdle();
  page = topAs<CouponDetailViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Coupon 99");
  // Cleared as the row filled, so that a later reload does not open the page again.
  EXPECT_EQ(tab->item_id, 0);
  EXPECT_TRUE(runUntil([&] { return !page->activeDownload; }));
  settle();
  waitForImageDecoding();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_GOLDEN(tree(), "coupon-opened-by-item-id");
}

}  // namespace
}  // namespace zv
