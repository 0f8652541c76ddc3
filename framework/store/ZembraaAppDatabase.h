// The app's local records (coupons, QR coupons, QR history, notes, loyalty
// rewards, news favourites) in one record store, Documents/ZembraaAppDatabase.sqlite.
// The application delegate owns the one instance and offers the coupon
// screens its ready-made fetches and inserts; the notepad, loyalty card and
// news reader work on managedObjectContext() directly. Main thread only.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/store/FetchedResultsController.h"
#include "platform/services/store/RecordStore.h"

namespace zv {

using ManagedObjectList = std::vector<std::shared_ptr<platform::ManagedObject>>;

class ZembraaAppDatabase {
 public:
  // Opens <Documents>/ZembraaAppDatabase.sqlite on first use.
  ZembraaAppDatabase();
  // For tests and tools: a store at another path.
  explicit ZembraaAppDatabase(std::filesystem::path file);

  static platform::RecordModel managedObjectModel();
  static std::filesystem::path applicationDocumentsDirectory();

  // The store, opened on first use; null when it could not be opened (the
  // reason is in lastError() and the log; the file is left as it was).
  std::shared_ptr<platform::RecordStore> managedObjectContext();
  // Saves when there are unsaved changes; the error, if any, is logged and returned.
  std::optional<platform::Error> saveContext();
  std::optional<platform::Error> lastError() const { return lastError_; }

  // All Coupons, coupons_id descending, fetched at once on first use.
  std::shared_ptr<platform::FetchedResultsController> fetchedResultsController();
  void setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller);

  // Inserts a Coupons record from a coupon feed dictionary and saves.
  std::shared_ptr<platform::ManagedObject> insertNewObject(const platform::Value& coupon);
  // nullopt (not an empty list) when there are none.
  std::optional<ManagedObjectList> getCouponList();
  std::shared_ptr<platform::ManagedObject> getCouponObject(const std::string& couponId);
  std::optional<ManagedObjectList> getQRCouponList();
  std::shared_ptr<platform::ManagedObject> getQRCouponObject(const std::string& couponId);
  std::shared_ptr<platform::ManagedObject> addQRCouponObject(const platform::Value& coupon);
  // Newest first; nullopt when there are none.
  std::optional<ManagedObjectList> getQRCodeHistoryList();
  // An empty text does nothing.
  void addQRCodeObject(const std::string& text);
  // Deletes one entry with this text; the caller saves.
  void removeQRCodeObject(const std::string& text);

 private:
  // A new coupon record with the fields both coupon kinds take from a feed.
  std::shared_ptr<platform::ManagedObject> insertCoupon(const std::string& entity, const platform::Value& coupon);
  std::optional<ManagedObjectList> fetchAll(platform::FetchRequest request);
  std::shared_ptr<platform::ManagedObject> fetchFirst(platform::FetchRequest request);

  std::filesystem::path file_;
  std::shared_ptr<platform::RecordStore> context_;
  std::shared_ptr<platform::FetchedResultsController> fetchedResultsController_;
  std::optional<platform::Error> lastError_;
  bool openAttempted_ = false;
};

}  // namespace zv
