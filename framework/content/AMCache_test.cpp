#include "framework/content/AMCache.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "testing/TempDir.h"

using platform::AppFolders;
using platform::Duration;
using platform::RunLoop;
using zv::AMCache;

namespace {

const std::string kFeed = "http://content.example/iphone/events.php?app_code=X&tab_id=5";

}  // namespace

TEST(AMCache, NamesFilesByHostPathAndQuery) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://content.example/iphone/events.php?app_code=X&tab_id=5",
       "content.example_iphone_events.php_app_code=X&tab_id=5"},
      {"http://content.example/iphone/settings.php", "content.example_iphone_settings.php_"},
      // Scheme, port, user and fragment play no part.
      {"https://u@content.example:8443/iphone/settings.php#top", "content.example_iphone_settings.php_"},
      // A query cannot climb out of the folder.
      {"http://h/a.php?x=../../etc/passwd", "h_a.php_x=..%2F..%2Fetc%2Fpasswd"},
  };
  for (const auto& c : cases) EXPECT_EQ(AMCache::cacheFileName(c.url), c.name) << c.url;
}

// An address asked before is answered from memory: the answer must still
// be a file under the caches of the data root in force now.
TEST(AMCache, AnAddressAskedAgainFollowsTheDataRoot) {
  const auto earlier = AppFolders::root();
  const auto first = AMCache::getCacheFilePath(kFeed);
  EXPECT_EQ(first, AppFolders::caches() / AMCache::cacheFileName(kFeed));
  EXPECT_EQ(AMCache::getCacheFilePath(kFeed), first);
  zvtest::TempDir other;
  AppFolders::setRoot(other.path());
  const auto moved = AMCache::getCacheFilePath(kFeed);
  const auto expected = AppFolders::caches() / AMCache::cacheFileName(kFeed);
  AppFolders::setRoot(earlier);
  EXPECT_EQ(moved, expected);
  EXPECT_NE(moved, first);
  EXPECT_EQ(AMCache::getCacheFilePath(kFeed), first);
}

TEST(AMCache, WritesLandInTheBackgroundInOrderAndAreReadableAtOnce) {
  const std::string url = "http://h/iphone/feed.php?tab_id=1";
  for (int i = 0; i < 20; ++i) AMCache::writeDataToCacheUsingString(url, "version " + std::to_string(i));
  EXPECT_EQ(AMCache::loadDataFromCache(url).value_or(""), "version 19");
  EXPECT_TRUE(AMCache::cachedDataExists(url, 60));
  AMCache::waitForWrites();
  EXPECT_EQ(platform::files::read(AMCache::getCacheFilePath(url)).value_or(""), "version 19");

  // A removal asked after a write wins, at once and on disk.
  AMCache::writeDataToCacheUsingString(url, "stale");
  AMCache::deleteFromCache(url);
  EXPECT_FALSE(AMCache::cachedDataExists(url));
  EXPECT_FALSE(AMCache::loadDataFromCache(url));
  AMCache::waitForWrites();
  EXPECT_FALSE(platform::files::exists(AMCache::getCacheFilePath(url)));
}

TEST(AMCache, AQueuedCopyAgesByTheClockFromWhenItWasWritten) {
  const std::string url = "http://h/iphone/feed.php?tab_id=2";
  AMCache::writeDataToCacheUsingString(url, "body");
  platform::RunLoop::main().advance(platform::Duration(90.0));
  EXPECT_FALSE(AMCache::cachedDataExists(url, 60));
  AMCache::waitForWrites();
  EXPECT_FALSE(AMCache::cachedDataExists(url, 60));
  EXPECT_TRUE(AMCache::cachedDataExists(url, 120));
}

TEST(AMCache, HttpAndHttpsShareOneEntry) {
  AMCache::writeDataToCacheUsingString("http://h/iphone/a.php?x=1", "body");
  EXPECT_EQ(AMCache::loadDataFromCache("https://h/iphone/a.php?x=1").value_or(""), "body");
}

TEST(AMCache, TraversalInQueryStaysInsideTheFolder) {
  const std::string url = "http://h/a.php?x=/../../../escaped";
  AMCache::writeDataToCacheUsingString(url, "data");
  auto path = AMCache::getCacheFilePath(url);
  EXPECT_EQ(path.parent_path(), AppFolders::caches());
  EXPECT_EQ(AMCache::loadDataFromCache(url).value_or(""), "data");
  EXPECT_FALSE(platform::files::exists(AppFolders::root().parent_path() / "escaped_"));
}

TEST(AMCache, LongUrlIsStoredUnderAShortenedName) {
  const std::string url = "http://h/a.php?q=" + std::string(600, 'x');
  AMCache::writeDataToCacheUsingString(url, "long");
  EXPECT_LE(AMCache::cacheFileName(url).size(), 255u);
  EXPECT_EQ(AMCache::loadDataFromCache(url).value_or(""), "long");
  // A different long URL with the same prefix gets its own entry.
  const std::string other = "http://h/a.php?q=" + std::string(600, 'x') + "y";
  EXPECT_NE(AMCache::cacheFileName(url), AMCache::cacheFileName(other));
  EXPECT_FALSE(AMCache::cachedDataExists(other));
}

TEST(AMCache, FreshEntryServedAndExpiredRefused) {
  AMCache::writeDataToCacheUsingString(kFeed, "[1]");
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed, 2592000));
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed, 1));
  RunLoop::main().advance(Duration(0.9));
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed, 1));  // age 0
  RunLoop::main().advance(Duration(0.2));
  EXPECT_FALSE(AMCache::cachedDataExists(kFeed, 1));  // age 1
  RunLoop::main().advance(Duration(2592000));
  EXPECT_FALSE(AMCache::cachedDataExists(kFeed, 2592000));
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed));  // no age test
  // Rewriting makes it fresh again.
  AMCache::writeDataToCacheUsingString(kFeed, "[2]");
  EXPECT_TRUE(AMCache::cachedDataExists(kFeed, 2));
}

TEST(AMCache, MissingEntryReadsAsNothing) {
  EXPECT_FALSE(AMCache::cachedDataExists(kFeed));
  EXPECT_FALSE(AMCache::loadDataFromCache(kFeed).has_value());
  AMCache::deleteFromCache(kFeed);  // no effect, no failure
}

TEST(AMCache, ArrayAndDictionaryFormsReadBackAsJson) {
  AMCache::writeDataToCacheUsingDictionary(kFeed, platform::Value{{"id", 3}});
  EXPECT_EQ(*AMCache::loadDataFromCache(kFeed), R"([{"id":3}])");
  AMCache::writeDataToCacheUsingArray(kFeed, platform::Value::array({1, 2}));
  EXPECT_EQ(*AMCache::loadDataFromCache(kFeed), "[1,2]");
  AMCache::deleteFromCache(kFeed);
  EXPECT_FALSE(AMCache::cachedDataExists(kFeed));
}

TEST(AMCache, PurgeWithZeroKeepsOnlyEntriesUnderOneSecondOld) {
  AMCache::writeDataToCacheUsingString("http://h/old.php", "old");
  // Not a cache entry, but in the folder: the purge does not look at names.
  auto folder = AppFolders::caches() / "stray-folder";
  platform::files::createDirectories(folder);
  platform::files::writeAtomically(folder / "inside", "x");
  RunLoop::main().advance(Duration(5));
  AMCache::writeDataToCacheUsingString("http://h/new.php", "new");

  AMCache::purgeExpiredItemsFromCache(0);

  EXPECT_FALSE(AMCache::cachedDataExists("http://h/old.php"));
  EXPECT_TRUE(AMCache::cachedDataExists("http://h/new.php"));
  EXPECT_FALSE(platform::files::exists(folder));
  // Nothing outside Library/Caches/ is touched.
  EXPECT_TRUE(platform::files::exists(AppFolders::documents()));
  EXPECT_TRUE(platform::files::exists(AppFolders::preferences()));
}

TEST(AMCache, PurgeWithAnAgeKeepsYoungerEntries) {
  AMCache::writeDataToCacheUsingString("http://h/a.php", "a");
  RunLoop::main().advance(Duration(100));
  AMCache::writeDataToCacheUsingString("http://h/b.php", "b");
  RunLoop::main().advance(Duration(50));
  AMCache::purgeExpiredItemsFromCache(60);
  EXPECT_FALSE(AMCache::cachedDataExists("http://h/a.php"));
  EXPECT_TRUE(AMCache::cachedDataExists("http://h/b.php"));
}

// Whether an entry exists is answered from what the cache itself wrote only
// in a folder the data root's setting made empty; a folder found (an
// earlier run's, or the same path set again) is asked, and a folder made
// again at the same path does not inherit the names of the one removed.
TEST(AMCache, AnEntryExistsWhenTheFolderHoldsItWhoeverMadeTheFolder) {
  const auto earlier = AppFolders::root();
  const std::string url = "http://h/iphone/kept.php?tab_id=7";
  zvtest::TempDir scratch;
  const auto root = scratch.path() / "root";

  // Made here: a write, a removal and a purge are seen at once and after landing.
  AppFolders::setRoot(root);
  EXPECT_FALSE(AMCache::cachedDataExists(url));
  AMCache::writeDataToCacheUsingString(url, "kept");
  AMCache::waitForWrites();
  EXPECT_TRUE(AMCache::cachedDataExists(url));
  AMCache::deleteFromCache(url);
  AMCache::waitForWrites();
  EXPECT_FALSE(AMCache::cachedDataExists(url));
  AMCache::writeDataToCacheUsingString(url, "kept");
  AMCache::waitForWrites();
  RunLoop::main().advance(Duration(5));
  AMCache::purgeExpiredItemsFromCache(1);
  EXPECT_FALSE(AMCache::cachedDataExists(url));
  AMCache::writeDataToCacheUsingString(url, "kept");
  AMCache::waitForWrites();

  // The same folder set again: found, not made; what it holds still counts.
  AppFolders::setRoot(root);
  EXPECT_TRUE(AMCache::cachedDataExists(url));

  // Removed and made again at the same path: the old entry is gone.
  std::filesystem::remove_all(root);
  AppFolders::setRoot(root);
  EXPECT_FALSE(AMCache::cachedDataExists(url));

  // An earlier run's file in a folder found at launch.
  const auto found = scratch.path() / "found";
  zvtest::writeFile(found / "Library" / "Caches" / AMCache::cacheFileName(url), "left");
  AppFolders::setRoot(found);
  EXPECT_TRUE(AMCache::cachedDataExists(url));
  EXPECT_EQ(AMCache::loadDataFromCache(url).value_or(""), "left");

  AppFolders::setRoot(earlier);
}
