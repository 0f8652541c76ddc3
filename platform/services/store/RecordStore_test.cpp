/*
 * Exercises the record store against a real SQLite file: opening, inserting, saving, fetching,
 * rolling back, deleting and reopening with a wider model, then grouping fetched objects into
 * sections. The fixture gives each test its own folder, so stores opened within one test share a
 * file while separate tests do not. Saving reports failure through an optional error, so
 * ASSERT_FALSE on a save means that it worked. Checks of what reached the disk drop the first
 * store or open a second one, because a live store also answers from unsaved changes.
 */
#include "platform/services/store/RecordStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/FetchedResultsController.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

using T = AttributeType;

// Sample has one attribute for each type the round-trip test checks. Note's identity is a Double
// so that a test can put an integer into it.
RecordModel appModel() {
  return RecordModel({
      {"Note", {{"createdAt", T::Date}, {"identity", T::Double}, {"noteId", T::Integer}, {"text", T::String}}},
      {"QRCodeHistory", {{"text", T::String}, {"scan_date", T::Date}}},
      {"Sample",
       {{"s", T::String}, {"i", T::Integer}, {"d", T::Double}, {"b", T::Bool}, {"t", T::Date}, {"bin", T::Binary}}},
  });
}

class RecordStoreTest : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT cannot leave a function that returns a value. The message is
  // read only when the check fails, which is just when the error is set.
  std::shared_ptr<RecordStore> openStore(RecordModel model = appModel()) {
    auto result = RecordStore::open(path(), std::move(model));
    EXPECT_FALSE(result.error) << result.error->message;
    return result.store;
  }
  fs::path path() const { return dir_.path() / "ZembraaAppDatabase.sqlite"; }
  // Runs SQL on a connection of its own, past the store. The error text must be printed before it
  // is freed; freeing null does nothing.
  void rawExec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // Leaves the note unsaved, so the caller chooses when to save. Dates rise with the id, 1001 for
  // note 1 and 1003 for note 3, which gives sorting by createdAt a known order.
  std::shared_ptr<ManagedObject> note(RecordStore& store, long long id, const std::string& text) {
    auto n = store.insertNewObject("Note");
    n->setValue("noteId", id);
    n->setValue("text", text);
    n->setValue("createdAt", Date{1000.0 + static_cast<double>(id)});
    return n;
  }
  zvtest::TempDir dir_;
};

TEST_F(RecordStoreTest, RecordSurvivesClosingAndReopeningWithEveryType) {
  // The length is passed because the bytes start with a zero, where a plain C string would end.
  std::string binary("\0\x01\xff end", 6);
  {
    // The inner block drops this store before the next one opens, so the values checked below come
    // from the file.
    auto store = openStore();
    auto s = store->insertNewObject("Sample");
    EXPECT_TRUE(s->setValue("s", std::string("It's \"quoted\"; DROP TABLE Sample; --")));
    // This is 2^53 + 1, which a double cannot hold; a detour through one would give back ...992.
    EXPECT_TRUE(s->setValue("i", 9007199254740993LL));
    EXPECT_TRUE(s->setValue("d", 2.5));
    EXPECT_TRUE(s->setValue("b", true));
    // A quarter second is exact in binary, so the fraction can be compared for equality after the
    // reopening.
    EXPECT_TRUE(s->setValue("t", Date{1388577600.25}));
    EXPECT_TRUE(s->setValue("bin", Blob{binary}));
    store->insertNewObject("Sample");  // every attribute absent
    EXPECT_TRUE(store->hasChanges());
    ASSERT_FALSE(store->save());
    EXPECT_FALSE(store->hasChanges());
    EXPECT_GT(s->objectID(), 0);
  }
  auto store = openStore();
  auto found = store->fetch(FetchRequest("Sample"));
  ASSERT_FALSE(found.error);
  ASSERT_EQ(found.objects.size(), 2u);
  const auto& s = *found.objects[0];
  EXPECT_EQ(s.stringValue("s"), "It's \"quoted\"; DROP TABLE Sample; --");
  EXPECT_EQ(s.integerValue("i"), 9007199254740993LL);
  EXPECT_EQ(s.doubleValue("d"), 2.5);
  EXPECT_TRUE(s.boolValue("b"));
  EXPECT_EQ(s.dateValue("t"), Date{1388577600.25});
  EXPECT_EQ(s.dataValue("bin"), binary);
  const auto& empty = *found.objects[1];
  // An absent attribute must come back as null, not as zero, false or an empty string.
  for (const char* name : {"s", "i", "d", "b", "t", "bin"}) EXPECT_TRUE(empty.isNull(name)) << name;
}

TEST_F(RecordStoreTest, FetchesWithEqualityPredicatesAndSortDescriptors) {
  auto store = openStore();
  note(*store, 1, "milk");
  note(*store, 2, "eggs");
  note(*store, 3, "milk");
  // Note 4 lacks createdAt as well as text, so it serves both the null predicate and the place of
  // absent values in a sort.
  store->insertNewObject("Note")->setValue("noteId", 4LL);  // no text
  ASSERT_FALSE(store->save());

  auto ids = [&](const FetchRequest& r) {
    auto result = store->fetch(r);
    EXPECT_FALSE(result.error);
    std::vector<long long> out;
    for (const auto& o : result.objects) out.push_back(o->integerValue("noteId"));
    return out;
  };
  // Chained conditions must all hold: "milk" matches notes 1 and 3, and adding noteId 3 leaves
  // {3}. Sorting by text and then by falling noteId puts the absent text first, then "eggs", then
  // the two "milk" notes as 3 and 1, giving {4, 2, 3, 1}.
  struct Case {
    FetchRequest request;
    std::vector<long long> expected;
  } cases[] = {
      {FetchRequest("Note"), {1, 2, 3, 4}},
      {FetchRequest("Note").where("text", std::string("milk")), {1, 3}},
      {FetchRequest("Note").where("text", std::string("milk")).where("noteId", 3LL), {3}},
      {FetchRequest("Note").where("text", std::monostate{}), {4}},
      {FetchRequest("Note").where("text", std::string("' OR 1=1 --")), {}},
      {FetchRequest("Note").sortedBy("createdAt", false), {3, 2, 1, 4}},  // absent sorts last descending
      {FetchRequest("Note").sortedBy("text").sortedBy("noteId", false), {4, 2, 3, 1}},
      {[] {
         // The limit is a field, not a chained call, so the request is built in a lambda. It must
         // cut after sorting: falling ids start at 4, while cutting first would leave note 1.
         FetchRequest r("Note");
         r.sortedBy("noteId", false).fetchLimit = 1;
         return r;
       }(),
       {4}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.request), c.expected);
}

TEST_F(RecordStoreTest, FetchingTwiceGivesTheSameObject) {
  auto store = openStore();
  note(*store, 1, "a");
  ASSERT_FALSE(store->save());
  auto first = store->fetch(FetchRequest("Note")).objects.at(0);
  auto second = store->fetch(FetchRequest("Note").where("noteId", 1LL)).objects.at(0);
  // Compares the pointers, not the contents: two different requests must hand out one shared
  // object for the same record.
  EXPECT_EQ(first, second);
}

TEST_F(RecordStoreTest, UnsavedChangesTakePartInFetchesAndRollbackUndoesThem) {
  auto store = openStore();
  auto kept = note(*store, 1, "kept");
  auto changed = note(*store, 2, "before");
  auto removed = note(*store, 3, "removed");
  ASSERT_FALSE(store->save());

  // From here to the rollback nothing is saved: one insert, one edit and one delete are pending
  // together.
  note(*store, 4, "new");
  changed->setValue("text", std::string("after"));
  store->deleteObject(removed);
  EXPECT_TRUE(changed->isUpdated());
  EXPECT_TRUE(removed->isDeleted());

  auto texts = [&](FetchRequest r) {
    std::vector<std::string> out;
    for (const auto& o : store->fetch(r).objects) out.push_back(o->stringValue("text"));
    return out;
  };
  EXPECT_EQ(texts(FetchRequest("Note")), (std::vector<std::string>{"kept", "after", "new"}));
  // The predicate must be tested against the edited value. The stored row still says "before", so
  // matching on the file alone would find it.
  EXPECT_TRUE(texts(FetchRequest("Note").where("text", std::string("before"))).empty());
  EXPECT_EQ(texts(FetchRequest("Note").where("text", std::string("after"))), std::vector<std::string>{"after"});

  store->rollback();
  EXPECT_FALSE(store->hasChanges());
  EXPECT_EQ(texts(FetchRequest("Note")), (std::vector<std::string>{"kept", "before", "removed"}));
  // The object the caller already holds is restored too, not just what a new fetch returns.
  EXPECT_EQ(changed->stringValue("text"), "before");
}

TEST_F(RecordStoreTest, DeleteIsWrittenBySave) {
  auto store = openStore();
  auto a = note(*store, 1, "a");
  note(*store, 2, "b");
  ASSERT_FALSE(store->save());
  store->deleteObject(a);
  ASSERT_FALSE(store->save());
  // Drops the first store so that the reopened one has to find the deletion in the file.
  store.reset();
  auto reopened = openStore();
  auto all = reopened->fetch(FetchRequest("Note")).objects;
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->stringValue("text"), "b");
}

TEST_F(RecordStoreTest, FailedSaveWritesNothingKeepsChangesAndReportsTheError) {
  auto store = openStore();
  note(*store, 1, "first");
  ASSERT_FALSE(store->save());
  // The trigger makes SQLite itself refuse one particular insert, so the save fails while writing
  // rather than in a check made beforehand.
  rawExec(
      "CREATE TRIGGER refuse BEFORE INSERT ON Note WHEN NEW.text = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  // A valid insert and an edit wait beside the refused one. The save must be all or nothing,
  // whichever of them is written first.
  note(*store, 2, "good");
  note(*store, 3, "bad");
  store->fetch(FetchRequest("Note")).objects.at(0)->setValue("text", std::string("edited"));
  LogCapture log;
  auto err = store->save();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->domain, kRecordStoreErrorDomain);
  EXPECT_NE(err->message.find("refused"), std::string::npos);
  EXPECT_TRUE(log.contains("save failed"));
  EXPECT_TRUE(store->hasChanges());

  {
    // A second store on the same file does not see the first one's pending changes, so it shows
    // what was really written.
    auto other = RecordStore::open(path(), appModel());
    ASSERT_TRUE(other.store);
    auto stored = other.store->fetch(FetchRequest("Note")).objects;
    ASSERT_EQ(stored.size(), 1u);  // neither insert nor the edit went in
    EXPECT_EQ(stored[0]->stringValue("text"), "first");
  }

  rawExec("DROP TRIGGER refuse;");
  // With the trigger gone, the changes kept from the failed save go in without being made again:
  // the edited first note, "good" and "bad" make three.
  ASSERT_FALSE(store->save());
  store.reset();
  EXPECT_EQ(openStore()->fetch(FetchRequest("Note")).objects.size(), 3u);
}

TEST_F(RecordStoreTest, OpenFailureIsReportedAndLeavesTheFileAlone) {
  // A run of x is not a SQLite database header, so the file exists but cannot be used as a
  // database.
  ASSERT_TRUE(files::writeAtomically(path(), std::string(4096, 'x')));
  LogCapture log;
  auto result = RecordStore::open(path(), appModel());
  EXPECT_FALSE(result.store);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, kRecordStoreErrorDomain);
  EXPECT_TRUE(log.contains("cannot open the record store"));
  EXPECT_EQ(files::read(path()), std::string(4096, 'x'));

  // SQLite creates a missing file but not the folders above it.
  auto missingFolder = RecordStore::open(dir_.path() / "no" / "such" / "store.sqlite", appModel());
  EXPECT_TRUE(missingFolder.error);
}

TEST_F(RecordStoreTest, NamesThatAreNotIdentifiersAreRefusedBeforeTheFileIsTouched) {
  // Some of these break SQL syntax, while sqlite_master and rowid are well formed but already have
  // a meaning in SQLite. Each is tried both as an entity and as an attribute.
  const char* badNames[] = {"Note; DROP TABLE x", "sqlite_master", "rowid", "1st", "a-b", "", "Na\"me"};
  for (const char* bad : badNames) {
    auto asEntity = RecordStore::open(path(), RecordModel({{bad, {{"text", T::String}}}}));
    EXPECT_TRUE(asEntity.error) << bad;
    auto asAttribute = RecordStore::open(path(), RecordModel({{"Note", {{bad, T::String}}}}));
    EXPECT_TRUE(asAttribute.error) << bad;
  }
  // SQLite compares column names without regard to case, so "a" and "A" would be the same column.
  EXPECT_TRUE(RecordStore::open(path(), RecordModel({{"Note", {{"a", T::String}, {"A", T::Integer}}}})).error);
  EXPECT_FALSE(files::exists(path()));
}

TEST_F(RecordStoreTest, UnknownNamesAndWrongTypesAreErrorsNotCrashes) {
  auto store = openStore();
  EXPECT_EQ(store->insertNewObject("Nope"), nullptr);
  EXPECT_TRUE(store->fetch(FetchRequest("Nope")).error);
  EXPECT_TRUE(store->fetch(FetchRequest("Note").where("missing", 1LL)).error);
  EXPECT_TRUE(store->fetch(FetchRequest("Note").sortedBy("missing")).error);
  EXPECT_TRUE(store->fetch(FetchRequest("Note").where("text", 5LL)).error);
  auto n = store->insertNewObject("Note");
  EXPECT_FALSE(n->setValue("missing", 1LL));
  // setValue is strict about types where setValueFromJson converts: the string "7" is refused here
  // and becomes 7 on the next line.
  EXPECT_FALSE(n->setValue("noteId", std::string("7")));
  EXPECT_TRUE(n->setValueFromJson("noteId", "7"));  // feed values coerce
  EXPECT_TRUE(n->setValueFromJson("text", 12));
  EXPECT_TRUE(n->setValue("identity", 3LL));  // integer into a double attribute
  EXPECT_EQ(n->integerValue("noteId"), 7);
  EXPECT_EQ(n->stringValue("text"), "12");
  EXPECT_EQ(n->doubleValue("identity"), 3.0);
}

TEST_F(RecordStoreTest, NewAttributesAndEntitiesAreAddedToAnOlderStore) {
  {
    // The older model knows just Note with its text, so the later open has to add columns to an
    // existing table as well as whole new entities.
    auto old = openStore(RecordModel({{"Note", {{"text", T::String}}}}));
    old->insertNewObject("Note")->setValue("text", std::string("from v1"));
    ASSERT_FALSE(old->save());
  }
  auto store = openStore();
  auto notes = store->fetch(FetchRequest("Note")).objects;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->stringValue("text"), "from v1");
  EXPECT_TRUE(notes[0]->isNull("noteId"));
  notes[0]->setValue("noteId", 1LL);
  // Saving a record of an entity the older model lacked shows that its table now exists.
  store->insertNewObject("QRCodeHistory")->setValue("text", std::string("qr"));
  EXPECT_FALSE(store->save());
}

TEST_F(RecordStoreTest, FetchedResultsGroupIntoSectionsByAnAttribute) {
  auto store = openStore();
  note(*store, 1, "b");
  note(*store, 2, "a");
  note(*store, 3, "b");
  // Sorting by the section attribute first keeps equal texts together. The order is a2, b1, b3, so
  // section 0 holds note 2 and section 1 holds notes 1 and 3. The notes are still unsaved, and the
  // fetch includes them.
  FetchedResultsController frc(store, FetchRequest("Note").sortedBy("text").sortedBy("noteId"), "text");
  ASSERT_FALSE(frc.performFetch());
  ASSERT_EQ(frc.sections().size(), 2u);
  EXPECT_EQ(frc.sections()[0].name, "a");
  EXPECT_EQ(frc.sections()[1].numberOfObjects(), 2u);
  EXPECT_EQ(frc.objectAtIndexPath(IndexPath::forRow(1, 1))->integerValue("noteId"), 3);
  // forRow takes the row and then the section. A section past the end, a row past the end and a
  // negative row each give null.
  EXPECT_EQ(frc.objectAtIndexPath(IndexPath::forRow(0, 2)), nullptr);
  EXPECT_EQ(frc.objectAtIndexPath(IndexPath::forRow(2, 1)), nullptr);
  EXPECT_EQ(frc.objectAtIndexPath(IndexPath::forRow(-1, 0)), nullptr);
  auto first = frc.objectAtIndexPath(IndexPath::forRow(0, 0));
  EXPECT_EQ(frc.indexPathForObject(first), IndexPath::forRow(0, 0));

  FetchedResultsController plain(store, FetchRequest("QRCodeHistory"));
  ASSERT_FALSE(plain.performFetch());
  // Without a section attribute there is one section, even when the fetch finds nothing.
  ASSERT_EQ(plain.sections().size(), 1u);
  EXPECT_EQ(plain.sections()[0].numberOfObjects(), 0u);
}

}  // namespace
}  // namespace platform
