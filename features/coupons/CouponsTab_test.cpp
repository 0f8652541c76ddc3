/*
 * Tests the GPS coupon list as a user meets it: the fixture opens the tab on a written reply, and
 * the tests place the device, press Checkin and read the alert, the row's counter and the stored
 * record. A check-in weighs all the coupons in range together but reports a single alert, so
 * several tests move points away to isolate one coupon. Others cover the map shown when nothing is
 * in range, progress kept across visits and older stores, and the help list.
 */
#include <gtest/gtest.h>

#include "features/coupons/CheckinPointsMap.h"
#include "features/coupons/CouponTableCell.h"
#include "features/coupons/CouponsViewController.h"
#include "features/coupons/testing/CouponPlaces.h"
#include "features/coupons/CouponScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Coordinate;
using platform::Value;

using zvtest::kShop;
using zvtest::north;
using zvtest::point;
// The tests lean on where this lies: a user 1000 m north of the shop must be nearer to the shop
// than to here, and one 2000 m north must be outside the 100 m range of this point.
constexpr Coordinate kQuay{50.3655, -4.1365};

Value coupon(const std::string& id, const std::string& title, const std::string& target,
             const std::string& interval, const std::string& reusable, const std::string& radius,
             Value locations) {
  return Value{{"id", id},
               {"title", title},
               {"checkin_target", target},
               {"checkin_interval", interval},
               {"reusable", reusable},
               {"distance", radius},
               {"locations", std::move(locations)}};
}

// The coffee needs three check-ins and has two points, the shop and the quay; the cake needs one,
// at the shop, within 50 m. At the shop both count, and the cake unlocks first. Tests that want
// the coffee's own news must move the cake.
Value twoCoupons() {
  return Value::array({
      coupon("1", "Free coffee", "3", "24", "1", "100", Value::array({point(kShop), point(kQuay)})),
      coupon("2", "Half-price cake", "1", "24", "0", "50", Value::array({point(kShop)})),
  });
}

class CouponsTab : public zvtest::FeatureTabs {
 protected:
  CouponsTab() : FeatureTabs("coupontest", CouponScreens::registerScreens) {}
  static Value descriptor() {
    return Value{{"NavigationController", "YES"}, {"ViewController", "CouponsViewController"}, {"TabLabel", "Coupons"}, {"tab_id", "75"}};
  }
  using Tab = std::shared_ptr<CouponsViewController>;

  // Presses Checkin and returns the alert's title and message; answers it with OK.
  std::pair<std::string, std::string> checkIn() {
    EXPECT_TRUE(driver.tap("Checkin"));
    platform::RunLoop::main().runUntilIdle();
    auto alert = shownAlert();
    if (!alert) return {};
    // Copied before OK is pressed, because answering the alert takes it off the screen.
    std::pair<std::string, std::string> said{alert->title, alert->message};
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    return said;
  }
  static std::string rowCounter(const Tab& tab, int row) {
    auto cell = std::dynamic_pointer_cast<CouponTableCell>(
        tab->masterTableView->cellForRowAtIndexPath({0, row}));
    // A missing row gives a text that no counter has, so the comparison fails readably and no null
    // cell is read.
    return cell ? cell->lblCheckins->text : "(no row)";
  }
  std::shared_ptr<platform::ManagedObject> record(const std::string& id) { return shell->database()->getCouponObject(id); }
  // Adds a second, so that an interval of the same number of hours is clearly over.
  static void hoursPass(double hours) { platform::RunLoop::main().advance(platform::Duration(hours * 3600 + 1)); }
};

TEST_F(CouponsTab, ListsTheCouponsWithTheirProgressAndTheDistance) {
  writeFeed("coupons", twoCoupons());
  zvtest::standAt(north(kShop, 1000));
  auto tab = open<CouponsViewController>(descriptor());
  ASSERT_TRUE(tab);
  platform::RunLoop::main().runUntilIdle();
  auto requests = server->requestsTo("/iphone/coupons.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}}));
  EXPECT_EQ(tab->masterTableView->rectForRowAtIndexPath({0, 1}).height(), 50);
  // The nearest point is the shop, a kilometre south.
  EXPECT_EQ(tab->lblDistance->text, "3280 feet from location");
  // At 1000 m the user is outside both ranges, 100 m and 50 m, so the button keeps its plain
  // style; in range it turns to Done.
  EXPECT_EQ(tab->btnCheckin->style, platform::BarButtonItemStyle::Bordered);
  EXPECT_GOLDEN(tree(), "coupons-list");
}

TEST_F(CouponsTab, EveryRowIsStoredWithAllItsPointsAsTheReplyArrives) {
  Value many = Value::array();
  for (int i = 1; i <= 14; ++i)
    many.push_back(coupon(std::to_string(i), "Coupon " + std::to_string(i), "5", "24", "0", "100",
                          Value::array({point(north(kShop, i)), point(north(kQuay, i))})));
  writeFeed("coupons", many);
  // Storing must not depend on rows being drawn: the check below that fewer than 14 are visible
  // proves that the last record was not written by its row.
  auto tab = open<CouponsViewController>(descriptor());
  // Far fewer rows fit the window than came.
  ASSERT_LT(tab->masterTableView->visibleCells().size(), 14u);
  auto stored = shell->database()->getCouponList();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 14u);
  auto last = record("14");
  ASSERT_TRUE(last);
  // The record keeps the points as text, so they are parsed again before being compared with the
  // reply.
  EXPECT_EQ(Value::parse(last->stringValue("locations")), many[13]["locations"]);
  EXPECT_EQ(tab->m_coupons.at("14").locations.size(), 2u);
}

TEST_F(CouponsTab, CheckingInAtTheShopCountsUntilTheCouponUnlocks) {
  Value reply = twoCoupons();
  // The coffee's second point is in range too; a check-in still counts once for it.
  reply[0]["locations"] = Value::array({point(kShop), point(north(kShop, 20)), point(kQuay)});
  // Puts the cake 5 km off. Left at the shop it would unlock on the first check-in, and its
  // "Congratulations!" would hide the coffee's progress.
  reply[1]["locations"] = Value::array({point(north(kShop, 5000))});
  writeFeed("coupons", reply);
  auto tab = open<CouponsViewController>(descriptor());
  zvtest::standAt(kShop);  // on the point itself
  using Said = std::pair<std::string, std::string>;
  // The coffee's target of 3 drops to 2 although two of its points are in range.
  EXPECT_EQ(checkIn(), (Said{"Keep Coming Back", "Just checkin another 2 more times to unlock a coupon"}));
  EXPECT_EQ(rowCounter(tab, 0), "1/3");
  // No time has passed since the last check-in, so the 24-hour interval blocks this one and the
  // counter stays at 2 for the next step.
  EXPECT_EQ(checkIn(), (Said{"Too soon!", "You need to wait before you can check in again"}));
  hoursPass(24);
  EXPECT_EQ(checkIn(), (Said{"Almost there...", "Just checkin once more for a coupon!"}));
  hoursPass(24);
  EXPECT_EQ(checkIn(), (Said{"Congratulations!", "You have unlocked a new coupon!"}));
  EXPECT_EQ(rowCounter(tab, 0), "Unlocked!");
  EXPECT_EQ(record("1")->stringValue("checkins_left"), "0");
  EXPECT_GOLDEN(tree(), "coupons-unlocked");
  // Unlocked already: in range of two points, due, and nothing to count (the
  // second point is not a too-soon second check-in).
  hoursPass(24);
  EXPECT_EQ(checkIn(), (Said{"Nothing to unlock", "All coupons are already unlocked!"}));
  EXPECT_EQ(record("1")->stringValue("checkins_left"), "0");
  // The counter stays at 0, but the time of the check-in is still written: the one that unlocked
  // the coupon was a day earlier, far outside the one second allowed here.
  EXPECT_NEAR(record("1")->dateValue("last_checkin")->secondsSince1970, platform::Date::now().secondsSince1970, 1);
}

TEST_F(CouponsTab, ACheckInCountsOncePerCouponAndTheBestNewsIsTold) {
  // The coffee has two points a few metres apart, both in range.
  Value reply = twoCoupons();
  reply[0]["locations"] = Value::array({point(kShop), point(north(kShop, 10))});
  writeFeed("coupons", reply);
  auto tab = open<CouponsViewController>(descriptor());
  // 5 m from both of the coffee's points and from the cake's, inside 100 m and 50 m alike.
  zvtest::standAt(north(kShop, 5));
  // The cake unlocks at once, the coffee is left at 2: the unlock is told.
  EXPECT_EQ(checkIn().first, "Congratulations!");
  EXPECT_EQ(record("1")->stringValue("checkins_left"), "2");
  EXPECT_EQ(record("2")->stringValue("checkins_left"), "0");
  EXPECT_EQ(rowCounter(tab, 0), "1/3");
  EXPECT_EQ(rowCounter(tab, 1), "Unlocked!");
}

TEST_F(CouponsTab, FarAwayOrWithoutAFixShowsTheMapOfCheckInPoints) {
  writeFeed("coupons", twoCoupons());
  auto tab = open<CouponsViewController>(descriptor());
  struct Case {
    const char* name;
    bool fix;
  };
  // No position at all must lead to the same map and alert as one that is too far away. The case
  // without a fix has to run first, since the device stays placed afterwards.
  for (const Case& c : {Case{"no fix yet", false}, Case{"two kilometres off", true}}) {
    SCOPED_TRACE(c.name);
    if (c.fix) zvtest::standAt(north(kShop, 2000));
    ASSERT_TRUE(driver.tap("Checkin"));
    platform::RunLoop::main().runUntilIdle();
    auto map = topAs<coupons::MapViewController>();
    ASSERT_TRUE(map);
    int pins = 0;
    for (const auto& pin : map->mapView->annotations()) pins += pin->title() == "Checkin Point";
    // Two points of the coffee and one of the cake. The shop belongs to both coupons and is pinned
    // for each.
    EXPECT_EQ(pins, 3);  // every point of every coupon
    EXPECT_TRUE(map->mapView->showsUserLocation());
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Not Quite There");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    if (c.fix) EXPECT_GOLDEN(tree(), "coupons-not-quite-there");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    // Leaves the map, so that the next round finds the Checkin button on top again.
    ASSERT_TRUE(driver.goBack());
  }
  // Neither attempt may cost anything: no count is taken, and no time is stored that would make a
  // later real check-in too soon.
  EXPECT_EQ(record("1")->stringValue("checkins_left"), "3");
  EXPECT_TRUE(record("1")->isNull("last_checkin"));
}

TEST_F(CouponsTab, TellFriendsFromTheReportOpensTheShareSheet) {
  writeFeed("coupons", twoCoupons());
  auto tab = open<CouponsViewController>(descriptor());
  zvtest::standAt(kShop);
  ASSERT_TRUE(driver.tap("Checkin"));
  ASSERT_TRUE(driver.pressAlertButton("Tell Friends"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);
}

TEST_F(CouponsTab, ALocationBeforeTheReplyIsShownWhenItArrivesAndNearnessHighlightsCheckin) {
  writeFeed("coupons", twoCoupons());
  // The reply is held until the user has been placed.
  zvtest::ReplyGate couponsHeld;
  // Waits on the server's side and then returns no reply of its own, which leaves the request to
  // the feed written above.
  server->setHandler("/iphone/coupons.php", [&couponsHeld](const zvserver::RecordedRequest&) {
    couponsHeld.waitUntilOpen();
    return std::optional<zvserver::Reply>();
  });
  // The list is shown while its reply is still held, so the test itself waits for the download
  // further down, after opening the gate.
  auto tab = show<CouponsViewController>(descriptor());
  zvtest::standAt(north(kQuay, 30));  // 29 m (read at single precision) from the quay, inside the coffee's 100 m
  // There is a position by now but no coupon to measure to, so the text must not change yet.
  EXPECT_EQ(tab->lblDistance->text, "Finding your location...");
  couponsHeld.open();
  ASSERT_TRUE(runUntil([&] { return !tab->activeDownload; }));
  platform::RunLoop::main().runUntilIdle();
  // 29 m times about 3.28 feet gives 95. The position came before the reply, so the list must have
  // kept it and measured once the points were there.
  EXPECT_EQ(tab->lblDistance->text, "95 feet from location");
  EXPECT_EQ(tab->btnCheckin->style, platform::BarButtonItemStyle::Done);
  EXPECT_EQ(server->requestsTo("/iphone/coupons.php").size(), 1u);
}

TEST_F(CouponsTab, StoredProgressSurvivesAndTheServerOnlyMovesThePoints) {
  writeFeed("coupons", twoCoupons());
  {
    // The inner scope lets go of the first list before the second opens, so what the second shows
    // comes from the store.
    auto tab = open<CouponsViewController>(descriptor());
    zvtest::standAt(kShop);
    checkIn();
  }
  // The server now asks for more check-ins and has moved the cake's point.
  Value changed = twoCoupons();
  changed[0]["checkin_target"] = "10";
  changed[1]["locations"] = Value::array({point(kQuay)});
  writeFeed("coupons", changed);
  zvtest::monthPasses();
  auto tab = open<CouponsViewController>(descriptor());
  // The stored target wins over the reply's 10. Two check-ins are left, so taking the new target
  // alone would show 8 of 10 done after a single visit.
  EXPECT_EQ(rowCounter(tab, 0), "1/3");
  EXPECT_EQ(record("1")->stringValue("checkin_target"), "3");
  // Unlike the target, the point follows the reply: the cake moved from the shop to the quay and
  // has that one point, not both.
  EXPECT_EQ(record("2")->stringValue("latitude"), std::to_string(kQuay.latitude));
  EXPECT_EQ(tab->m_coupons.at("2").locations.size(), 1u);
}

TEST_F(CouponsTab, ACouponTheServerDroppedKeepsCountingFromAStoreOfAnEarlierRelease) {
  // A store written before the records kept every point: one point per coupon.
  {
    // The same entity without the locations attribute, so the record can hold its one point only
    // as latitude and longitude.
    platform::RecordModel older;
    older.add(platform::EntityDescription{"Coupons",
                                          {{"coupons_id", platform::AttributeType::String},
                                           {"checkin_target", platform::AttributeType::String},
                                           {"checkins_left", platform::AttributeType::String},
                                           {"checkin_interval", platform::AttributeType::String},
                                           {"reusable", platform::AttributeType::String},
                                           {"distance", platform::AttributeType::String},
                                           {"latitude", platform::AttributeType::String},
                                           {"longitude", platform::AttributeType::String},
                                           {"last_checkin", platform::AttributeType::Date}}});
    // The app's own store is closed first, because the same file is now opened with the older
    // model; relaunchDatabase() then opens it as the app would.
    shell->closeDatabase();
    auto opened = platform::RecordStore::open(
        ZembraaAppDatabase::applicationDocumentsDirectory() / "ZembraaAppDatabase.sqlite", older);
    ASSERT_TRUE(opened.store);
    auto old = opened.store->insertNewObject("Coupons");
    for (auto [key, text] : {std::pair{"coupons_id", "9"}, {"checkin_target", "2"}, {"checkins_left", "2"},
                             {"checkin_interval", "0"}, {"reusable", "0"}, {"distance", "100"}})
      old->setValue(key, std::string(text));
    old->setValue("latitude", std::to_string(kQuay.latitude));
    old->setValue("longitude", std::to_string(kQuay.longitude));
    // save() gives back an error if it fails, so a false result means the record was written.
    ASSERT_FALSE(opened.store->save());
  }
  shell->relaunchDatabase();
  writeFeed("coupons", twoCoupons());
  auto tab = open<CouponsViewController>(descriptor());
  // Coupon 9 is in the store but not in the reply, and the list must take it up all the same.
  ASSERT_EQ(tab->m_coupons.count("9"), 1u);
  zvtest::standAt(kQuay);
  // The coffee is in range at the quay too and goes from 3 to 2, while coupon 9 goes from 2 to 1.
  // The better news, one more to go, is the one told.
  EXPECT_EQ(checkIn().first, "Almost there...");
  EXPECT_EQ(record("9")->stringValue("checkins_left"), "1");
}

TEST_F(CouponsTab, TheInfoButtonShowsTheFourStepsInRowColours) {
  writeFeed("coupons", twoCoupons());
  auto tab = open<CouponsViewController>(descriptor());
  ASSERT_TRUE(driver.tap("Info"));
  platform::RunLoop::main().runUntilIdle();
  auto help = topAs<DetailTableViewContoller>();
  ASSERT_TRUE(help);
  // Lays the table out first, so that the rows asked for below have cells.
  window->layoutIfNeeded();
  auto& table = *help->masterTableView;
  ASSERT_EQ(table.numberOfRowsInSection(0), 4);
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 74);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(table.cellForRowAtIndexPath({0, r}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblCount->text, std::to_string(r + 1));
    // The colours count rows from 1 while r counts from 0, so r of 0 and 2 are the odd rows.
    bool firstOrThird = r % 2 == 0;
    EXPECT_EQ(cell->backgroundView()->backgroundColor, firstOrThird ? root->oddRowColour : root->evenRowColour);
    EXPECT_EQ(cell->lblDetail->textColor, firstOrThird ? root->oddRowTextColour : root->evenRowTextColour);
  }
  EXPECT_GOLDEN(tree(), "coupons-help");
}

TEST_F(CouponsTab, InTheGridLayoutTheContainerTakesHelpAndTheMap) {
  shell->grid = true;
  shell->premiumDesignEnabled = true;
  writeFeed("coupons", twoCoupons());
  auto tab = open<CouponsViewController>(descriptor());
  ASSERT_EQ(shell->leftButtons.size(), 1u);
  EXPECT_EQ(shell->leftButtons[0], (std::pair<int, std::string>{-1, ""}));
  // The container holds the list's left button here, so its action is called directly where other
  // tests tap Info.
  shell->leftAction();
  ASSERT_TRUE(driver.tap("Checkin"));
  platform::RunLoop::main().runUntilIdle();
  // Help comes first, then the map, which Checkin leads to because the device was never placed.
  // Both went to the container, so the list is still on top of its own stack.
  ASSERT_EQ(shell->opened.size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<DetailTableViewContoller>(shell->opened[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<coupons::MapViewController>(shell->opened[1]));
  EXPECT_EQ(top(), tab);
}

TEST(DetailTableViewContoller, AnEmptyListShowsNoRowsAndMissingNumbersShowNone) {
  // This test has no fixture to register the layouts, so it does so itself before the view is
  // loaded.
  CouponScreens::registerScreens();
  auto help = std::make_shared<DetailTableViewContoller>();
  // Asking for the view loads it, and masterTableView is not there to use before that.
  help->view();
  EXPECT_EQ(help->masterTableView->numberOfRowsInSection(0), 0);
  help->masterData = {"Only step", "Second"};
  // One number for two steps: the second row must find none at its index and show an empty count,
  // not read past the end.
  help->masterDataCounter = {"1"};
  help->masterTableView->reloadData();
  auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(help->masterTableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->lblCount->text, "");
  EXPECT_EQ(cell->lblDetail->text, "Second");
}

}  // namespace
}  // namespace zv
