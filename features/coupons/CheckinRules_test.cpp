/*
 * Pins down the check-in rules with tables of cases, most of them placed on an edge where the
 * result changes. Each table runs through a loop that names the case with SCOPED_TRACE, so a
 * failure tells which row broke. The tests call the rules directly with fixed times, places and
 * outcomes; only the distance texts also depend on a stored setting, the device's languages.
 */
#include "features/coupons/CheckinRules.h"

#include <gtest/gtest.h>

#include "features/coupons/testing/CouponPlaces.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace zv::coupons {
namespace {

using zvtest::kShop;
using zvtest::north;

// std::to_string writes six decimals, so the point can differ from the coordinate by a fraction of
// a metre, before metresTo rounds it again to single precision.
CheckinPoint pointAt(platform::Coordinate c) { return {std::to_string(c.latitude), std::to_string(c.longitude)}; }

TEST(CheckinRules, ACheckInIsDueOnceTheIntervalHasPassed) {
  // A fixed instant keeps the edge cases exact: 86400 seconds ago is not due for "24", while 86401
  // is.
  const platform::Date now{1'800'000'000};
  struct Case {
    const char* name;
    std::optional<double> secondsAgo;
    const char* interval;
    bool due;
  };
  const Case cases[] = {
      {"never checked in", std::nullopt, "24", true},
      {"exactly the interval", 24 * 3600.0, "24", false},
      {"a second past it", 24 * 3600.0 + 1, "24", true},
      {"an hour in", 3600.0, "24", false},
      {"no interval, same instant", 0.0, "0", false},
      {"no interval, a second on", 1.0, "0", true},
      {"interval unreadable reads 0", 1.0, "soon", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<platform::Date> last;
    // The never-checked-in row skips this and leaves last empty, which is what isDue takes as no
    // earlier check-in.
    if (c.secondsAgo) last = now.addingSeconds(-*c.secondsAgo);
    EXPECT_EQ(isDue(last, c.interval, now), c.due);
  }
}

TEST(CheckinRules, InRangeFromTheSpotItselfToTheRadius) {
  struct Case {
    double metresNorth;
    const char* radius;
    bool inRange;
  };
  const Case cases[] = {
      {0, "100", true},      // standing on the point counts
      {99.6, "100", true},   // truncates to 99
      {150, "100", false},
      {0, "0", true},
      {5, "", false},        // no radius: only the spot itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metresNorth) + " m, radius '" + c.radius + "'");
    // The point stays at the shop and the device moves north of it. Rounding in the point's text
    // may leave a small distance even at 0 metres north; the cut to whole metres is what lets
    // radius "0" still match.
    long long metres = metresTo(north(kShop, c.metresNorth), pointAt(kShop));
    EXPECT_EQ(inRange(metres, c.radius), c.inRange) << metres;
  }
  // The radius itself is still in range, a metre more is not.
  EXPECT_TRUE(inRange(100, "100"));
  EXPECT_FALSE(inRange(101, "100"));
}

TEST(CheckinRules, EachCountedCheckInMovesTheCounterOneStep) {
  struct Case {
    const char* name;
    long long counter;
    bool reusable;
    const char* target;
    long long after;
    bool unlocked;
    long long fewestLeft;
  };
  // The rows cover each branch of step. The last one shows that the counter moves even when the
  // count is not recorded: 1001 becomes 1000, but 1000 is not below kNoneLeft, so fewestLeft keeps
  // its starting value.
  const Case cases[] = {
      {"locked, several left", 3, false, "3", 2, false, 2},
      {"one more then one left", 2, false, "3", 1, false, 1},
      {"last one unlocks", 1, false, "3", 0, true, kNoneLeft},
      {"unlocked stays unlocked", 0, true, "3", 0, false, kNoneLeft},
      {"redeemed, not reusable, stays", -1, false, "4", -1, false, kNoneLeft},
      {"redeemed and reusable starts over", -1, true, "4", 3, false, 3},
      {"reusable with a target of 1 unlocks at once", -1, true, "1", 0, true, kNoneLeft},
      {"reusable with a target of 0", -1, true, "0", 0, true, kNoneLeft},
      {"inert counters stay", -2, true, "4", -2, false, kNoneLeft},
      {"a thousand or more left is not counted as fewest", 1001, false, "1001", 1000, false, kNoneLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh outcome for each row, because step only adds to it and an earlier unlock or smaller
    // count would carry over.
    CheckinOutcome outcome;
    EXPECT_EQ(step(c.counter, c.reusable, c.target, outcome), c.after);
    EXPECT_EQ(outcome.unlocked, c.unlocked);
    EXPECT_EQ(outcome.fewestLeft, c.fewestLeft);
  }
  // Across coupons the smallest count left wins.
  CheckinOutcome two;
  // The first call leaves 4 and the second 2, so the shared outcome must end at 2.
  step(5, false, "5", two);
  step(3, false, "5", two);
  EXPECT_EQ(two.fewestLeft, 2);
}

TEST(CheckinRules, OneReportPerCheckInFirstMatchWins) {
  struct Case {
    const char* name;
    CheckinOutcome outcome;
    const char* gpsTitle;
    const char* gpsMessage;
    const char* qrTitle;
    const char* qrMessage;
  };
  auto outcome = [](bool unlocked, bool tooSoon, bool matched, bool reached, long long fewest) {
    CheckinOutcome o;
    o.unlocked = unlocked;
    o.tooSoon = tooSoon;
    o.matched = matched;
    o.reachedPoint = reached;
    o.fewestLeft = fewest;
    return o;
  };
  // Both reports are checked against the same outcome, although they read different fields:
  // reachedPoint and tooSoon matter only to the GPS report, matched only to the QR one. The first
  // row sets every flag and a count of 2 to prove that the unlock still comes first.
  const Case cases[] = {
      {"an unlock beats a count", outcome(true, true, true, true, 2), "Congratulations!",
       "You have unlocked a new coupon!", "Congratulations!", "You have unlocked a new coupon!"},
      {"one left", outcome(false, true, true, true, 1), "Almost there...", "Just checkin once more for a coupon!",
       "Almost there...", "Just checkin once more for a coupon!"},
      {"two left", outcome(false, false, true, true, 2), "Keep Coming Back",
       "Just checkin another 2 more times to unlock a coupon", "Keep Coming Back",
       "Just checkin another 2 more times to unlock a coupon"},
      {"too soon", outcome(false, true, true, true, kNoneLeft), "Too soon!",
       "You need to wait before you can check in again", "Too Soon",
       "You can't check in on this coupon again just yet. Come back later."},
      {"in range or matched, nothing counted", outcome(false, false, true, true, kNoneLeft), "Nothing to unlock",
       "All coupons are already unlocked!", "Too Soon",
       "You can't check in on this coupon again just yet. Come back later."},
      {"nothing near, nothing matched", outcome(false, false, false, false, kNoneLeft), "Not Quite There",
       "You need to get closer to the location marked", "No Coupon", "Nothing matched that QR Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckinReport gps = gpsReport(c.outcome);
    EXPECT_EQ(gps.title, c.gpsTitle);
    EXPECT_EQ(gps.message, c.gpsMessage);
    // The flag must be set for this one title and no other, since it is what makes the page open
    // the map.
    EXPECT_EQ(gps.notQuiteThere, std::string(c.gpsTitle) == "Not Quite There");
    CheckinReport qr = qrReport(c.outcome);
    EXPECT_EQ(qr.title, c.qrTitle);
    EXPECT_EQ(qr.message, c.qrMessage);
  }
}

TEST(CheckinRules, RowCounterAndDistanceTexts) {
  EXPECT_EQ(gpsRowCounter(3, "5"), "2/5");
  EXPECT_EQ(gpsRowCounter(5, "5"), "0/5");
  EXPECT_EQ(gpsRowCounter(0, "5"), "Unlocked!");
  EXPECT_EQ(gpsRowCounter(-1, "5"), "Redeemed");

  // 1000 metres times 3.28 is 3280 feet. 1609 metres give 5277 feet, just under the 5280 of a
  // mile, and 10000 metres give 32800 feet, or 6 whole miles.
  EXPECT_EQ(distanceText(0), "0 feet from location");
  EXPECT_EQ(distanceText(1000), "3280 feet from location");
  EXPECT_EQ(distanceText(1609), "5277 feet from location");
  EXPECT_EQ(distanceText(2000), "1 miles from location");
  EXPECT_EQ(distanceText(10000), "6 miles from location");
  // Set after the mile cases, because from here on distanceText takes the German branch. 10000
  // metres then come to 9.997 kilometres, cut to 9.
  platform::UserDefaults::standard().setObject("AppleLanguages", platform::Value::array({"de", "en"}));
  EXPECT_EQ(distanceText(2000), "1 miles from location");  // kilometres, under the same key
  EXPECT_EQ(distanceText(10000), "9 miles from location");
}

TEST(CheckinRules, PointsComeAsTextsAndKeepAsJson) {
  // The second entry mixes a number with a null, and the third is no object at all, so two points
  // are expected from three entries.
  auto row = platform::Value::parse(R"({"locations": [{"latitude": "50.37", "longitude": "-4.14"},
                                                      {"latitude": 50.5, "longitude": null}, "junk"]})");
  auto points = pointsOf(row);
  // ASSERT rather than EXPECT, because the next lines index into the list and must not run on a
  // shorter one.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (CheckinPoint{"50.37", "-4.14"}));
  EXPECT_EQ(points[1].longitude, "0");
  // The round trip covers a point whose longitude was filled in as "0", so defaults survive
  // storage as well.
  EXPECT_EQ(pointsFromText(pointsText(points)), points);
  EXPECT_TRUE(pointsFromText("not json").empty());
  EXPECT_TRUE(pointsOf(platform::Value::object()).empty());
}

}  // namespace
}  // namespace zv::coupons
