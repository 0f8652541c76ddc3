/*
 * Checks that favourites are kept in the records store and come back as the right kind of record.
 * The fixture builds sample articles and tweets and can make the database file refuse writes. The
 * tests store records through insertInto, remove them with deleteFrom and read them back with
 * getAllNewsData. Two of them relaunch the database partway, to check what was saved and not just
 * what is in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "features/news/NewsRecords.h"
#include "features/news/testing/NewsTab.h"
#include "platform/foundation/Log.h"

namespace zv {
namespace {

class NewsFavourites : public zvtest::NewsTabs {
 protected:
  static GoogleNewsData article(const std::string& title) {
    GoogleNewsData a;
    a.title = title;
    a.summary = "Summary of " + title;
    a.thumbnailUrl = "http://pics.example/" + title + ".png";
    a.publisher = "Harbour Gazette";
    a.url = "http://example.org/" + title;
    a.publishedDate = "2026-12-14 18:00:00";
    return a;
  }
  static Tweet tweet(const std::string& text) {
    Tweet t;
    t.userID = "@quayside";
    t.userName = "Quayside Jazz";
    t.text = text;
    t.postDate = "Tue, 15 Dec 2026 08:30:00 +0000";
    t.photoUrl = "http://pics.example/q.png";
    return t;
  }
  // The numbers in the order getAllNewsData lists them, so one comparison checks both which
  // favourites exist and how they are sorted.
  static std::vector<int> storedIds() {
    std::vector<int> out;
    for (const auto& f : DBModel::getAllNewsData()) out.push_back(f->localid);
    return out;
  }
  // Makes the store's file refuse every write of a favourite from now on.
  void refuseFavouriteWrites() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(shell->database()->managedObjectContext()->file().c_str(), &db), SQLITE_OK);
    // A trigger belongs to the database file's schema, so one made over this separate connection
    // also binds the store's own and stays after this one is closed. RAISE(ABORT) fails the
    // statement, which makes the store's save report an error.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_fav BEFORE INSERT ON NewsFavorites BEGIN "
                           "SELECT RAISE(ABORT, 'disk full'); END;"
                           "CREATE TRIGGER refuse_fav_delete BEFORE DELETE ON NewsFavorites BEGIN "
                           "SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(NewsFavourites, ArticlesAndTweetsComeBackNewestStoredFirstAfterARelaunch) {
  EXPECT_TRUE(DBModel::getAllNewsData().empty());
  EXPECT_EQ(GoogleNewsData::insertInto(article("Skipper's log")), 1);
  platform::RunLoop::main().advance(platform::Duration(60));
  EXPECT_EQ(Tweet::insertInto(tweet("Doors at 8")), 2);
  platform::RunLoop::main().advance(platform::Duration(60));
  EXPECT_EQ(GoogleNewsData::insertInto(article("Skipper's log")), 3) << "the same article twice is two favourites";

  shell->relaunchDatabase();
  auto all = DBModel::getAllNewsData();
  ASSERT_EQ(all.size(), 3u);
  // Rows are sorted by storedDate and then by localid, both descending, so all[2] below is the
  // first article and all[1] the tweet.
  EXPECT_EQ(storedIds(), (std::vector<int>{3, 2, 1}));

  auto stored = std::dynamic_pointer_cast<GoogleNewsData>(all[2]);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->newstype, 0);
  EXPECT_EQ(stored->title, "Skipper's log");
  EXPECT_EQ(stored->summary, "Summary of Skipper's log");
  EXPECT_EQ(stored->thumbnailUrl, "http://pics.example/Skipper's log.png");
  EXPECT_EQ(stored->publisher, "Harbour Gazette");
  EXPECT_EQ(stored->url, "http://example.org/Skipper's log");
  EXPECT_EQ(stored->publishedDate, "2026-12-14 18:00:00");

  auto storedTweet = std::dynamic_pointer_cast<Tweet>(all[1]);
  ASSERT_TRUE(storedTweet);
  EXPECT_EQ(storedTweet->newstype, 1);
  EXPECT_EQ(storedTweet->userID, "@quayside");
  EXPECT_EQ(storedTweet->userName, "Quayside Jazz");
  EXPECT_EQ(storedTweet->text, "Doors at 8");
  EXPECT_EQ(storedTweet->postDate, "Tue, 15 Dec 2026 08:30:00 +0000");
  EXPECT_EQ(storedTweet->photoUrl, "http://pics.example/q.png");
}

TEST_F(NewsFavourites, DeletingTheHighestNumberHandsItOutAgain) {
  for (const char* title : {"a", "b", "c"}) GoogleNewsData::insertInto(article(title));
  EXPECT_TRUE(DBModel::deleteFrom(3));
  EXPECT_TRUE(DBModel::deleteFrom(42)) << "an unknown number changes nothing";
  EXPECT_EQ(storedIds(), (std::vector<int>{2, 1}));
  // The next number is the highest stored plus one: with 3 gone the highest is 2, so the tweet
  // gets 3. Deleting 1 afterwards leaves a gap and renumbers nothing.
  EXPECT_EQ(Tweet::insertInto(tweet("again")), 3);
  EXPECT_TRUE(DBModel::deleteFrom(1));
  EXPECT_EQ(storedIds(), (std::vector<int>{3, 2}));
}

TEST_F(NewsFavourites, AFavouriteThatCannotBeSavedIsUndoneAndReported) {
  ASSERT_EQ(GoogleNewsData::insertInto(article("kept")), 1);
  // The favourite numbered 1 has to be saved before this, since the trigger would refuse it too.
  refuseFavouriteWrites();
  platform::LogCapture log;
  EXPECT_EQ(Tweet::insertInto(tweet("lost")), 0);
  EXPECT_TRUE(log.contains("could not be stored"));
  EXPECT_EQ(storedIds(), std::vector<int>{1}) << "never listed as stored";
  // Row 1 exists, so the delete trigger fires, deleteFrom rolls back and the row is still listed.
  EXPECT_FALSE(DBModel::deleteFrom(1));
  EXPECT_EQ(storedIds(), std::vector<int>{1});
  shell->relaunchDatabase();
  EXPECT_EQ(storedIds(), std::vector<int>{1});
}

TEST_F(NewsFavourites, WithoutAStoreThereAreNoFavourites) {
  // Without a delegate favouritesStore gives null, which insertInto turns into 0 and
  // getAllNewsData into an empty list.
  setAppDelegate(nullptr);
  EXPECT_EQ(GoogleNewsData::insertInto(article("nowhere")), 0);
  EXPECT_TRUE(DBModel::getAllNewsData().empty());
}

}  // namespace
}  // namespace zv
