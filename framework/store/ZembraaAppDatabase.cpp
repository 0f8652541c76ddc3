/*
 * Keeps the app's records in one SQLite-backed store that is opened on first use. Every read and
 * insert passes through managedObjectContext(), so when the store cannot be opened they return
 * null, nullopt or nothing instead of failing. Lookups build a FetchRequest and share fetchAll()
 * and fetchFirst(); the inserts fill a new record and end in saveContext(). Failures to open or
 * save are logged and kept in lastError_.
 */
#include "framework/store/ZembraaAppDatabase.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

namespace zv {

using platform::AttributeType;
using platform::EntityDescription;
using platform::FetchRequest;
using platform::Value;

namespace {

// Lists the text attributes first, then the others with the types they bring.
EntityDescription textEntity(std::string name, std::vector<std::string> textAttributes,
                             std::vector<platform::AttributeDescription> others = {}) {
  EntityDescription e{std::move(name), {}};
  for (auto& a : textAttributes) e.attributes.push_back({std::move(a), AttributeType::String});
  for (auto& a : others) e.attributes.push_back(std::move(a));
  return e;
}

// Coupon feed values come as texts or numbers; the store keeps texts.
void setText(platform::ManagedObject& o, const std::string& attribute, const Value& dict, const std::string& key) {
  const Value* v = platform::find(dict, key);
  // A missing or null feed value leaves the attribute unset instead of storing an empty text.
  if (!v || v->is_null()) return;
  o.setValue(attribute, platform::stringValue(*v));
}

}  // namespace

ZembraaAppDatabase::ZembraaAppDatabase() : file_(applicationDocumentsDirectory() / "ZembraaAppDatabase.sqlite") {}

ZembraaAppDatabase::ZembraaAppDatabase(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path ZembraaAppDatabase::applicationDocumentsDirectory() {
  return platform::AppFolders::documents();
}

// Entity and attribute names here must match the texts used in the fetches and setValue calls
// below. Both coupon entities declare the five attributes that insertCoupon() fills, so a change
// to one of those names has to be made in both.
platform::RecordModel ZembraaAppDatabase::managedObjectModel() {
  platform::RecordModel model;
  // "locations" (every check-in point, as JSON text) came after
  // "latitude"/"longitude", which keep the last point for older readers.
  model.add(textEntity("Coupons",
                       {"coupons_id", "checkin_interval", "checkin_target", "checkins_left", "distance", "latitude",
                        "longitude", "reusable", "redeemed", "locations"},
                       {{"last_checkin", AttributeType::Date}}));
  model.add(textEntity("QRCoupons",
                       {"checkin_interval", "checkin_target", "checkins_left", "coupons_id", "reusable", "latitude",
                        "longitude", "redeemed", "code"},
                       {{"last_checkin", AttributeType::Date}}));
  model.add(textEntity("QRCodeHistory", {"text"}, {{"scan_date", AttributeType::Date}}));
  model.add(EntityDescription{"Note",
                              {{"createdAt", AttributeType::Date},
                               {"identity", AttributeType::Double},
                               {"noteId", AttributeType::Integer},
                               {"noteTime", AttributeType::Date},
                               {"updatedTime", AttributeType::Date},
                               {"text", AttributeType::String}}});
  model.add(EntityDescription{"LoyaltyReward", {{"rewardID", AttributeType::Integer}, {"tabID", AttributeType::Integer}}});
  model.add(textEntity("NewsFavorites", {},
                       {{"localid", AttributeType::Integer},
                        {"newstype", AttributeType::Double},
                        {"newstitle", AttributeType::String},
                        {"newstext", AttributeType::String},
                        {"newsthumbpath", AttributeType::String},
                        {"author", AttributeType::String},
                        {"link", AttributeType::String},
                        {"postdate", AttributeType::String},
                        {"storedDate", AttributeType::Date}}));
  return model;
}

std::shared_ptr<platform::RecordStore> ZembraaAppDatabase::managedObjectContext() {
  // Opening is tried once per instance. After a failure context_ stays null, and later calls
  // return that null at once instead of trying and logging again.
  if (context_ || openAttempted_) return context_;
  openAttempted_ = true;
  auto opened = platform::RecordStore::open(file_, managedObjectModel());
  if (opened.error) {
    lastError_ = opened.error;
    platform::logError("Could not open the records store " + file_.string() + ": " + opened.error->message);
  }
  context_ = opened.store;
  return context_;
}

std::optional<platform::Error> ZembraaAppDatabase::saveContext() {
  // A store never opened has nothing to save: quitting must not create it.
  if (!context_ || !context_->hasChanges()) return std::nullopt;
  // Uses context_ directly, since managedObjectContext() would open the store just to save
  // nothing.
  auto& context = context_;
  auto error = context->save();
  if (error) {
    // Replaces any earlier error, including one from opening; a later successful save does not
    // clear it.
    lastError_ = error;
    platform::logError("Could not save the records store: " + error->message);
  }
  return error;
}

std::shared_ptr<platform::FetchedResultsController> ZembraaAppDatabase::fetchedResultsController() {
  if (fetchedResultsController_) return fetchedResultsController_;
  auto context = managedObjectContext();
  // Nothing is cached without a store, so the member stays empty.
  if (!context) return nullptr;
  fetchedResultsController_ = std::make_shared<platform::FetchedResultsController>(
      context, FetchRequest("Coupons").sortedBy("coupons_id", false));
  if (auto error = fetchedResultsController_->performFetch())
    platform::logError("Coupon fetch failed: " + error->message);
  return fetchedResultsController_;
}

void ZembraaAppDatabase::setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller) {
  fetchedResultsController_ = std::move(controller);
}

// Gives nullopt in three cases: no store, a failed fetch, or no matching record. Only the log
// tells them apart. A list that is returned therefore has at least one element, which fetchFirst()
// relies on when it calls front().
std::optional<ManagedObjectList> ZembraaAppDatabase::fetchAll(FetchRequest request) {
  auto context = managedObjectContext();
  if (!context) return std::nullopt;
  auto result = context->fetch(request);
  if (result.error) {
    platform::logError("Fetch of " + request.entityName + " failed: " + result.error->message);
    return std::nullopt;
  }
  if (result.objects.empty()) return std::nullopt;
  return result.objects;
}

std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::fetchFirst(FetchRequest request) {
  // One record is enough, so the store need not return every match.
  request.fetchLimit = 1;
  auto all = fetchAll(std::move(request));
  return all ? all->front() : nullptr;
}

// Does not save: each caller first adds the fields of its own coupon kind and then saves once. It
// looks for no existing record, so inserting the same id twice makes two records.
std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::insertCoupon(const std::string& entity,
                                                                         const Value& coupon) {
  auto context = managedObjectContext();
  if (!context) return nullptr;
  auto o = context->insertNewObject(entity);
  if (!o) return nullptr;
  setText(*o, "coupons_id", coupon, "id");
  // A new coupon has all its check-ins still to make, so the count left starts at the target: a
  // target of "3" gives "3" left.
  setText(*o, "checkins_left", coupon, "checkin_target");
  setText(*o, "checkin_target", coupon, "checkin_target");
  setText(*o, "checkin_interval", coupon, "checkin_interval");
  setText(*o, "reusable", coupon, "reusable");
  return o;
}

// The record is returned even when the save fails; it then stays pending in the store, and the
// error is found in lastError() and the log.
std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::insertNewObject(const Value& coupon) {
  auto o = insertCoupon("Coupons", coupon);
  if (!o) return nullptr;
  setText(*o, "distance", coupon, "distance");
  if (const Value* locations = platform::find(coupon, "locations"); locations && locations->is_array()) {
    // Each point overwrites the one before, so the last one stays: points (1.5, 2.5) and (48.85,
    // 2.35) leave latitude "48.85" and longitude "2.35". The whole array is kept as JSON below.
    for (const auto& location : *locations) {
      setText(*o, "latitude", location, "latitude");
      setText(*o, "longitude", location, "longitude");
    }
    o->setValue("locations", locations->dump());
  }
  saveContext();
  return o;
}

std::optional<ManagedObjectList> ZembraaAppDatabase::getCouponList() { return fetchAll(FetchRequest("Coupons")); }

std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::getCouponObject(const std::string& couponId) {
  // The id is handed over as a value beside the attribute name, not joined into a query text, so
  // quotes in it are plain characters.
  return fetchFirst(FetchRequest("Coupons").where("coupons_id", couponId));
}

std::optional<ManagedObjectList> ZembraaAppDatabase::getQRCouponList() { return fetchAll(FetchRequest("QRCoupons")); }

std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::getQRCouponObject(const std::string& couponId) {
  return fetchFirst(FetchRequest("QRCoupons").where("coupons_id", couponId));
}

std::shared_ptr<platform::ManagedObject> ZembraaAppDatabase::addQRCouponObject(const Value& coupon) {
  auto o = insertCoupon("QRCoupons", coupon);
  if (!o) return nullptr;
  // Only the code is added to the shared fields; a QR coupon's latitude and longitude are not
  // filled from the feed.
  setText(*o, "code", coupon, "code");
  saveContext();
  return o;
}

std::optional<ManagedObjectList> ZembraaAppDatabase::getQRCodeHistoryList() {
  // Descending scan dates put the newest scan first.
  return fetchAll(FetchRequest("QRCodeHistory").sortedBy("scan_date", false));
}

// Scanning the same text again adds another entry with its own date; entries are not merged.
void ZembraaAppDatabase::addQRCodeObject(const std::string& text) {
  if (text.empty()) return;
  auto context = managedObjectContext();
  if (!context) return;
  auto o = context->insertNewObject("QRCodeHistory");
  if (!o) return;
  o->setValue("text", text);
  o->setValue("scan_date", platform::Date::now());
  saveContext();
}

void ZembraaAppDatabase::removeQRCodeObject(const std::string& text) {
  if (text.empty()) return;
  auto context = managedObjectContext();
  if (!context) return;
  // The fetch has no sort order, so among entries with equal text the store decides which one
  // goes. The deletion stays pending until saveContext() is called.
  if (auto o = fetchFirst(FetchRequest("QRCodeHistory").where("text", text))) context->deleteObject(o);
}

}  // namespace zv
