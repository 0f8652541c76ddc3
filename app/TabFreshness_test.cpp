/*
 * Checks which "LastUpdated" values make a tab count as new and so empty the URL cache. The tests
 * work on hand-made descriptors and one cached feed, and build each TabFreshness after the
 * defaults are set, because its constructor reads the reference date once.
 */
#include "app/TabFreshness.h"

#include <gtest/gtest.h>

#include "framework/content/AMCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {
namespace {

using platform::Value;

const char* const kFeed = "http://example.com/iphone/messages.php?tab_id=12";

// Uses the same pattern as TabFreshness and sets no time zone, so stored date and descriptor text
// are read alike wherever the test runs. The text must parse, since the result is used unchecked.
double localSeconds(const std::string& text) {
  platform::DateFormatter f;
  f.setDateFormat("yyyy-MM-dd HH:mm:ss");
  return f.dateFromString(text)->secondsSince1970;
}

// Moves the clock on two seconds because a purge leaves files less than a second old.
void cacheSomethingOld() {
  AMCache::writeDataToCache(kFeed, "[]");
  platform::RunLoop::main().advance(platform::Duration(2.0));
}

Value tab(const char* lastUpdated) { return Value{{"ViewController", "MessagesViewController"}, {"LastUpdated", lastUpdated}}; }

TEST(TabFreshness, OnlyATabChangedAfterTheLastBuildPurgesTheCache) {
  // Later means strictly later: the same second does not purge, one second more does. Unreadable,
  // empty, missing and numeric dates all count as not new.
  struct Case {
    Value tab;
    bool purges;
  } cases[] = {
      {tab("2024-05-01 10:00:00"), false},  // the same second
      {tab("2024-05-01 10:00:01"), true},
      {tab("2024-05-01 09:59:59"), false},
      {tab("yesterday"), false},
      {tab(""), false},
      {Value{{"ViewController", "MessagesViewController"}}, false},
      {Value{{"LastUpdated", 1714557601}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab.dump());
    platform::UserDefaults::standard().setObject(kLastOpenDate, localSeconds("2024-05-01 10:00:00"));
    cacheSomethingOld();
    TabFreshness freshness;
    EXPECT_EQ(freshness.check(c.tab), c.purges);
    EXPECT_EQ(AMCache::cachedDataExists(kFeed), !c.purges);
  }
}

TEST(TabFreshness, FirstBuildPurgesOnlyForDatesInTheFuture) {
  cacheSomethingOld();
  TabFreshness freshness;
  EXPECT_EQ(freshness.referenceDate(), platform::Date::now());
  EXPECT_FALSE(freshness.check(tab("2020-01-01 00:00:00")));
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed));
  // The 2020 date did not purge, so this list's one purge is still to come.
  EXPECT_TRUE(freshness.check(tab("2099-01-01 00:00:00")));
  EXPECT_FALSE(AMCache::cachedDataExists(kFeed));
}

TEST(TabFreshness, FinishingRemembersTheBuild) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(kLastOpenDate, localSeconds("2024-05-01 10:00:00"));
  TabFreshness freshness;
  EXPECT_TRUE(freshness.check(tab("2024-06-01 10:00:00")));
  EXPECT_TRUE(freshness.check(tab("2024-07-01 10:00:00")));  // a second later tab: the list purged once already
  freshness.finish();
  EXPECT_EQ(defaults.objectForKey(kLastOpenDate).get<double>(), platform::Date::now().secondsSince1970);
  // Takes the date finish() stored as its reference, so the July date that was new to the first
  // list is old to this one.
  TabFreshness next;
  EXPECT_FALSE(next.check(tab("2024-07-01 10:00:00")));
}

}  // namespace
}  // namespace zv
