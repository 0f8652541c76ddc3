/*
 * Exercises the database through real store files in the Documents folder: feed inserts, lookups,
 * scan history, reopening, failed saves and files it cannot read. Tests that check persistence let
 * one instance go out of scope and read the records back through a second one on the same path.
 * The expected counts hold only when that folder has no store left from an earlier test.
 */
#include "framework/store/ZembraaAppDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

using platform::Value;
using zv::ZembraaAppDatabase;

namespace {

// The interval is a number while the other values are texts, so both forms of feed value are
// covered. The two points differ, which shows which one is kept.
const Value kCoupon = Value::parse(R"({
  "id": "42", "checkin_target": "3", "checkin_interval": 24, "reusable": "1", "distance": "150",
  "locations": [{"latitude": "1.5", "longitude": "2.5"}, {"latitude": "48.85", "longitude": "2.35"}]
})");

}  // namespace

// Traces one feed coupon through the insert: the target "3" fills both check-in fields, the number
// 24 comes back as the text "24", and the second point provides the coordinates.
TEST(ZembraaAppDatabase, CouponInsertTakesTheFeedValuesAndTheLastLocation) {
  ZembraaAppDatabase db;
  EXPECT_FALSE(db.getCouponList().has_value());  // nothing, not an empty list

  db.insertNewObject(kCoupon);

  auto coupon = db.getCouponObject("42");
  ASSERT_TRUE(coupon);
  EXPECT_EQ(coupon->stringValue("checkins_left"), "3");
  EXPECT_EQ(coupon->stringValue("checkin_target"), "3");
  EXPECT_EQ(coupon->stringValue("checkin_interval"), "24");
  EXPECT_EQ(coupon->stringValue("latitude"), "48.85");
  EXPECT_EQ(coupon->stringValue("longitude"), "2.35");
  // Every point is kept besides the last.
  EXPECT_EQ(Value::parse(coupon->stringValue("locations")), kCoupon["locations"]);
  EXPECT_FALSE(db.getCouponObject("43"));
  // The controller is created here, after the insert, so its first fetch already finds the coupon.
  ASSERT_TRUE(db.fetchedResultsController());
  EXPECT_EQ(db.fetchedResultsController()->fetchedObjects().size(), 1u);
}

// If the quotes were read as query syntax, the lookup would match something or the removal would
// delete an entry. Both scans must still be there at the end.
TEST(ZembraaAppDatabase, LookupsTreatOutsideTextAsData) {
  ZembraaAppDatabase db;
  db.addQRCodeObject("x' OR '1'='1");
  db.addQRCodeObject("plain");
  EXPECT_FALSE(db.getQRCouponObject("' OR 1=1 --"));
  db.removeQRCodeObject("' OR 1=1 --");
  db.saveContext();
  EXPECT_EQ(db.getQRCodeHistoryList()->size(), 2u);
}

// Expects the second scan in the middle of the list, between two entries of equal text, and that
// one removal takes the count from 3 to 2.
TEST(ZembraaAppDatabase, QRHistoryNewestFirstAndRemovingDeletesOneEntry) {
  ZembraaAppDatabase db;
  db.addQRCodeObject("");  // ignored
  db.addQRCodeObject("same");
  // Moves time on between scans so that their dates differ and the order is settled.
  platform::RunLoop::main().advance(platform::Duration(10));
  db.addQRCodeObject("newer");
  platform::RunLoop::main().advance(platform::Duration(10));
  db.addQRCodeObject("same");

  auto list = db.getQRCodeHistoryList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[1]->stringValue("text"), "newer");

  db.removeQRCodeObject("same");
  // The removal only marks the entry as deleted, so the test saves as a caller must.
  db.saveContext();
  EXPECT_EQ(db.getQRCodeHistoryList()->size(), 2u);
}

TEST(ZembraaAppDatabase, RecordsOfEveryEntitySurviveReopening) {
  {
    // The inner scope ends this instance before the file is opened again, so the checks below read
    // what was written to disk.
    ZembraaAppDatabase db;
    db.insertNewObject(kCoupon);
    db.addQRCouponObject(Value{{"id", "7"}, {"checkin_target", "2"}, {"code", "SECRET"}});
    db.addQRCodeObject("scanned");
    // Notes, rewards and favourites have no insert method of their own, so they are made directly
    // on the store and need the explicit save below.
    auto ctx = db.managedObjectContext();
    auto note = ctx->insertNewObject("Note");
    note->setValue("noteId", 1LL);
    note->setValue("text", "Buy milk");
    note->setValue("createdAt", platform::Date::now());
    auto reward = ctx->insertNewObject("LoyaltyReward");
    reward->setValue("rewardID", 5LL);
    reward->setValue("tabID", 3LL);
    auto fav = ctx->insertNewObject("NewsFavorites");
    fav->setValue("localid", 1LL);
    fav->setValue("newstype", 1.0);
    fav->setValue("newstitle", "Headline");
    fav->setValue("storedDate", platform::Date::now());
    ASSERT_FALSE(db.saveContext());
  }
  // A second instance on the same default path, with nothing in memory from the first.
  ZembraaAppDatabase db;
  EXPECT_EQ(db.getCouponList()->size(), 1u);
  ASSERT_TRUE(db.getQRCouponObject("7"));
  EXPECT_EQ(db.getQRCouponObject("7")->stringValue("code"), "SECRET");
  EXPECT_EQ(db.getQRCodeHistoryList()->front()->stringValue("text"), "scanned");
  auto ctx = db.managedObjectContext();
  auto notes = ctx->fetch(platform::FetchRequest("Note")).objects;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->stringValue("text"), "Buy milk");
  EXPECT_EQ(notes[0]->integerValue("noteId"), 1);
  // Looks the reward up by an integer attribute, where the coupon lookups use texts.
  auto rewards = ctx->fetch(platform::FetchRequest("LoyaltyReward").where("rewardID", 5LL)).objects;
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(rewards[0]->integerValue("tabID"), 3);
  auto favs = ctx->fetch(platform::FetchRequest("NewsFavorites")).objects;
  ASSERT_EQ(favs.size(), 1u);
  EXPECT_EQ(favs[0]->stringValue("newstitle"), "Headline");
}

// Makes a save fail by locking the file, then releases the lock and saves again. Neither the
// record saved earlier nor the pending one may be lost.
TEST(ZembraaAppDatabase, SaveFailureIsReportedAndEarlierRecordsStay) {
  auto file = ZembraaAppDatabase::applicationDocumentsDirectory() / "ZembraaAppDatabase.sqlite";
  {
    ZembraaAppDatabase db;
    db.addQRCodeObject("kept");
  }
  {
    ZembraaAppDatabase db;
    // Opened before the lock is taken, so that it is the save that fails and not the opening.
    auto ctx = db.managedObjectContext();
    ASSERT_TRUE(ctx);
    // Another process holds the file locked, so the write cannot happen.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // While this SQLite transaction is open, no other connection can write to the file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    platform::LogCapture log;
    // Inserted directly because addQRCodeObject() saves by itself and does not return the error.
    ctx->insertNewObject("QRCodeHistory")->setValue("text", "pending");
    auto error = db.saveContext();
    EXPECT_TRUE(error.has_value());
    EXPECT_TRUE(log.contains("Could not save"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The change was kept pending, so a later save still writes it.
    EXPECT_FALSE(db.saveContext().has_value());
  }
  ZembraaAppDatabase db;
  auto list = db.getQRCodeHistoryList();
  ASSERT_TRUE(list);
  // One entry from the first instance and one from the repeated save.
  EXPECT_EQ(list->size(), 2u);
}

// With a file that is no database, reads give nothing and inserts are dropped, while the error
// stays available. The file's content must be the same afterwards.
TEST(ZembraaAppDatabase, UnopenableStoreIsReportedNotFatal) {
  auto file = ZembraaAppDatabase::applicationDocumentsDirectory() / "ZembraaAppDatabase.sqlite";
  platform::files::writeAtomically(file, "this is not a database, but it is the user's file");
  platform::LogCapture log;
  ZembraaAppDatabase db;
  EXPECT_FALSE(db.getCouponList().has_value());
  // Has no store to write to, so it returns without adding anything.
  db.addQRCodeObject("x");
  EXPECT_TRUE(db.lastError().has_value());
  EXPECT_EQ(platform::files::read(file).value_or(""), "this is not a database, but it is the user's file");
}

// Writes a store with a smaller model, opens it with the current one, and checks that old records
// remain readable while new attributes and entities accept data.
TEST(ZembraaAppDatabase, AStoreOfAnOlderModelOpensWithItsRecordsAndTakesTheNewOnes) {
  using platform::AttributeType;
  const auto file = ZembraaAppDatabase::applicationDocumentsDirectory() / "ZembraaAppDatabase.sqlite";
  {
    // An earlier release: coupons without redemption or check-in date, the
    // scan history, nothing else.
    platform::RecordModel older;
    // Two of the present coupon attributes are enough to identify the old record and prove its
    // values survive.
    older.add(platform::EntityDescription{
        "Coupons", {{"coupons_id", AttributeType::String}, {"checkin_target", AttributeType::String}}});
    older.add(platform::EntityDescription{"QRCodeHistory", {{"text", AttributeType::String}}});
    auto opened = platform::RecordStore::open(file, older);
    ASSERT_TRUE(opened.store) << (opened.error ? opened.error->message : "");
    auto coupon = opened.store->insertNewObject("Coupons");
    coupon->setValue("coupons_id", std::string("42"));
    coupon->setValue("checkin_target", std::string("3"));
    opened.store->insertNewObject("QRCodeHistory")->setValue("text", std::string("scanned before"));
    ASSERT_FALSE(opened.store->save());
  }

  {
    ZembraaAppDatabase db;
    ASSERT_TRUE(db.managedObjectContext()) << (db.lastError() ? db.lastError()->message : "");
    auto coupon = db.getCouponObject("42");
    ASSERT_TRUE(coupon);
    EXPECT_EQ(coupon->stringValue("checkin_target"), "3");
    // An attribute the old model did not have reads as null on an old record, not as an empty
    // text.
    EXPECT_TRUE(coupon->isNull("redeemed"));
    ASSERT_TRUE(db.getQRCodeHistoryList());
    EXPECT_EQ(db.getQRCodeHistoryList()->front()->stringValue("text"), "scanned before");
    // The new attributes and entities take records.
    coupon->setValue("redeemed", std::string("1"));
    db.addQRCouponObject(Value{{"id", "7"}, {"code", "SECRET"}});
    db.managedObjectContext()->insertNewObject("Note")->setValue("text", std::string("new"));
    ASSERT_FALSE(db.saveContext());
  }

  // A further instance shows that the upgraded store also keeps the new values on disk, beside the
  // single old scan.
  ZembraaAppDatabase reopened;
  EXPECT_EQ(reopened.getCouponObject("42")->stringValue("redeemed"), "1");
  ASSERT_TRUE(reopened.getQRCouponObject("7"));
  EXPECT_EQ(reopened.managedObjectContext()->fetch(platform::FetchRequest("Note")).objects.size(), 1u);
  EXPECT_EQ(reopened.getQRCodeHistoryList()->size(), 1u);
}
