/*
 * Runs the notes manager against a real app database and checks ids, updates, deletions, failed
 * writes and the wording of times. The fixture reaches the store through its database on each
 * call, so a test can swap in a freshly opened one and see what really got into the file. Write
 * failures come from SQL triggers placed in that file through a second connection. Time comes from
 * the run loop's clock, which a test moves forward itself.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>

#include "features/tools/NotesDataManager.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

class NotesStore : public ::testing::Test {
 protected:
  NotesDataManager& manager = NotesDataManager::sharedInstance();
  std::unique_ptr<ZembraaAppDatabase> database = std::make_unique<ZembraaAppDatabase>();
  // Asked for anew on each use, because relaunch replaces the database and a kept pointer would
  // still lead to the old store.
  std::shared_ptr<platform::RecordStore> context() { return database->managedObjectContext(); }

  // Returns the new id after an insert and 0 after an update, since the manager leaves newId alone
  // when it updates.
  long long save(long long id, const std::string& text) {
    NoteRecord record;
    record.noteId = id;
    record.text = text;
    record.createdAt = platform::Date::now();
    long long newId = 0;
    EXPECT_FALSE(manager.updateNotesData("Note", "noteId", context(), record, &newId));
    return newId;
  }
  std::vector<long long> ids() {
    std::vector<long long> out;
    for (const auto& n : manager.getObjectsFromContext("Note", "noteId", true, context()))
      out.push_back(n->integerValue("noteId"));
    return out;
  }
  // A rule in the file itself that refuses a change, as a full or broken disk would.
  void refuseInFile(const std::string& sql) {
    // The trigger becomes part of the file's schema, so it also binds the connection the manager
    // writes through. The ASSERT macros return from the function on failure, which is why it must
    // be void.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database->managedObjectContext()->file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // The new database is built before the assignment destroys the old one, so for a moment both
  // exist.
  void relaunch() { database = std::make_unique<ZembraaAppDatabase>(); }
};

TEST_F(NotesStore, NewNotesTakeTheNextIdAfterTheHighestStored) {
  EXPECT_EQ(save(0, "first"), 1);
  EXPECT_EQ(save(0, "second"), 2);
  // Notes 3 and 4 go again below, leaving 1, 2 and 5.
  EXPECT_EQ(save(0, "third"), 3);
  EXPECT_EQ(save(0, "fourth"), 4);
  EXPECT_EQ(save(0, "fifth"), 5);
  ASSERT_FALSE(manager.deleteSelectedNote(3, context()));
  ASSERT_FALSE(manager.deleteSelectedNote(4, context()));
  EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 5}));
  EXPECT_EQ(save(0, "sixth"), 6);
  ASSERT_FALSE(manager.deleteSelectedNote(6, context()));
  // Deleting the highest note frees its id: with 1, 2 and 5 left, the next is 6 again.
  EXPECT_EQ(save(0, "sixth again"), 6);
  EXPECT_EQ(save(0, "sixth again"), 7) << "a record without an id always inserts";
}

TEST_F(NotesStore, AStoredIdIsUpdatedInPlaceAndEverythingSurvivesARelaunch) {
  ASSERT_EQ(save(0, "Buy milk"), 1);
  ASSERT_EQ(save(0, "Call the garage"), 2);
  // An hour passes so that the update gets a later createdAt than note 2; the descending sort
  // below then puts note 1 first.
  platform::RunLoop::main().advance(platform::Duration(3600));
  EXPECT_EQ(save(1, "Buy oat milk"), 0) << "no new id for an update";
  ASSERT_FALSE(manager.deleteSelectedNote(42, context())) << "an unknown id deletes nothing";

  relaunch();
  auto notes = manager.getObjectsFromContext("Note", "createdAt", false, context());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0]->stringValue("text"), "Buy oat milk");
  EXPECT_EQ(notes[0]->integerValue("noteId"), 1);
  // Exact equality relies on the clock standing still since the update.
  EXPECT_EQ(notes[0]->dateValue("createdAt"), platform::Date::now());
  EXPECT_EQ(notes[1]->stringValue("text"), "Call the garage");
}

TEST_F(NotesStore, AFailedSaveIsReportedAndLeavesTheStoreAsItWas) {
  ASSERT_EQ(save(0, "keep me"), 1);
  // RAISE(ABORT) fails the statement with the given message, which the test looks for in the
  // returned error. Only inserts and deletes are refused.
  refuseInFile("CREATE TRIGGER refuse_delete BEFORE DELETE ON Note BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"
               "CREATE TRIGGER refuse_insert BEFORE INSERT ON Note BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
  platform::LogCapture log;
  auto deleted = manager.deleteSelectedNote(1, context());
  ASSERT_TRUE(deleted) << "the program goes on and hears of the failure";
  EXPECT_NE(deleted->message.find("disk says no"), std::string::npos);
  NoteRecord record;
  record.text = "never written";
  // Starts at a value other than 0, so the check below proves that the failed save cleared it.
  long long newId = 99;
  EXPECT_TRUE(manager.updateNotesData("Note", "noteId", context(), record, &newId));
  EXPECT_EQ(newId, 0);
  EXPECT_TRUE(log.contains("Could not save"));
  EXPECT_FALSE(context()->hasChanges()) << "nothing half-done waits for the next save";
  EXPECT_EQ(ids(), std::vector<long long>{1});
  // The first look at the ids reads the live store; this one shows that the file holds the same.
  relaunch();
  EXPECT_EQ(ids(), std::vector<long long>{1});
}

TEST_F(NotesStore, ElapsedTimesReadAsDaysWeeksMonthsAndYears) {
  struct Case {
    double hours;
    const char* phrase;
  };
  // The cases sit at or near the limits between phrases: 47 hours is still "Yesterday", 48 is "2
  // days ago". The -5 stands for a date five hours ahead.
  const Case cases[] = {
      {-5, "Today"},          {0, "Today"},           {23 + 59.0 / 60, "Today"}, {24, "Yesterday"},
      {47, "Yesterday"},      {48, "2 days ago"},     {6 * 24, "6 days ago"},    {13 * 24, "1 week"},
      {14 * 24, "2 weeks"},   {31 * 24, "1 month ago"}, {70 * 24, "2 months ago"}, {400 * 24, "1 year ago"},
      {800 * 24, "2 years ago"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours);
    EXPECT_EQ(manager.changedDelta(platform::Date::now().addingSeconds(-c.hours * 3600)), c.phrase);
  }
  EXPECT_EQ(manager.changedDelta(std::nullopt), "");
}

TEST_F(NotesStore, TheAbsoluteTimeHasTwoSpacesBeforeTheClock) {
  std::string text = manager.getFormattedDateNTime(platform::Date::now());
  // The pattern must match the whole text, so a single space before the hour or a 24-hour clock
  // would fail.
  EXPECT_TRUE(std::regex_match(text, std::regex("[A-Z][a-z]{2} [0-9]{1,2}  [0-9]{1,2}:[0-9]{2} (AM|PM)"))) << text;
}

}  // namespace
}  // namespace zv
