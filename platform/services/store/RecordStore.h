// The app's object-graph store, on SQLite: one table per entity of a
// RecordModel (row id as object id), objects inserted, changed and deleted
// in memory and written in one transaction by save(). Main thread only. An
// open or save failure comes back as an Error (and is logged); the user's
// file is never deleted or replaced.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include "platform/foundation/MainThread.h"
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/store/ManagedObject.h"
#include "platform/services/store/RecordModel.h"

struct sqlite3;

namespace platform {

inline const char* const kRecordStoreErrorDomain = "RecordStore";

struct SortDescriptor {
  std::string key;
  bool ascending = true;
};

struct FetchRequest {
  std::string entityName;
  // Every pair must hold (attribute == value; the absent value matches absent).
  std::vector<std::pair<std::string, AttributeValue>> predicate;
  std::vector<SortDescriptor> sortDescriptors;
  std::size_t fetchLimit = 0;  // 0: no limit

  FetchRequest() = default;
  explicit FetchRequest(std::string entity) : entityName(std::move(entity)) {}
  FetchRequest& where(std::string attribute, AttributeValue value) {
    predicate.emplace_back(std::move(attribute), std::move(value));
    return *this;
  }
  FetchRequest& sortedBy(std::string key, bool ascending = true) {
    sortDescriptors.push_back({std::move(key), ascending});
    return *this;
  }
};

struct FetchResult {
  std::vector<std::shared_ptr<ManagedObject>> objects;
  std::optional<Error> error;
};

class RecordStore : public std::enable_shared_from_this<RecordStore> {
 public:
  struct OpenResult {
    std::shared_ptr<RecordStore> store;  // null when error is set
    std::optional<Error> error;
  };
  // Opens or creates the file. Tables of new entities and columns of new
  // attributes are added; nothing is dropped.
  static OpenResult open(const std::filesystem::path& file, RecordModel model);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  const RecordModel& model() const { return model_; }
  const std::filesystem::path& file() const { return file_; }

  // A new object, saved with the next save(); null (logged) for an unknown entity.
  // Every call below is main-thread only; debug builds check it and name the caller.
  std::shared_ptr<ManagedObject> insertNewObject(const std::string& entityName, platform::SourceLocation where = platform::SourceLocation::current());
  // Removed from fetches at once, from the file at the next save().
  void deleteObject(const std::shared_ptr<ManagedObject>& object, platform::SourceLocation where = platform::SourceLocation::current());

  // Unsaved inserts, changes and deletes take part. Without sort
  // descriptors, stored objects come in store order, then new ones.
  FetchResult fetch(const FetchRequest& request, platform::SourceLocation where = platform::SourceLocation::current());

  // Writes every change in one transaction. On failure nothing is written,
  // the changes stay pending and the error is returned.
  std::optional<Error> save(platform::SourceLocation where = platform::SourceLocation::current());
  bool hasChanges() const;
  // Forgets unsaved changes: new objects are dropped, changed ones get their
  // saved values back, deleted ones return.
  void rollback(platform::SourceLocation where = platform::SourceLocation::current());

 private:
  friend class ManagedObject;
  RecordStore(std::filesystem::path file, RecordModel model, sqlite3* db);
  void objectDidChange(const std::shared_ptr<ManagedObject>& object);
  std::shared_ptr<ManagedObject> objectForRow(const EntityDescription& entity, long long rowId,
                                              std::map<std::string, AttributeValue> values);
  std::optional<Error> writeChanges();

  std::filesystem::path file_;
  RecordModel model_;
  sqlite3* db_;
  std::vector<std::shared_ptr<ManagedObject>> inserted_;
  std::vector<std::shared_ptr<ManagedObject>> updated_;
  std::vector<std::shared_ptr<ManagedObject>> deleted_;
  std::map<std::pair<std::string, long long>, std::weak_ptr<ManagedObject>> registered_;
};

}  // namespace platform
