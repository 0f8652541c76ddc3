/*
 * Keeps records as objects in memory and moves them to and from SQLite tables. open() brings the
 * tables up to the model, fetch() turns rows into objects and merges in unsaved changes, and
 * save() writes the pending lists in one transaction. A pending object sits in just one of
 * inserted_, updated_ and deleted_, matching its state, and is held strongly there until save or
 * rollback. registered_ holds objects weakly by entity and row id, so fetching a row twice yields
 * the same object while it is alive.
 */
#include "platform/services/store/RecordStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "platform/foundation/Strings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

namespace platform {
namespace {

Error storeError(int code, const std::string& message) { return Error{kRecordStoreErrorDomain, code, message}; }

// Names reaching SQL come from a validated model: identifiers only, quoted all the same.
std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

// Bools are stored as 0 or 1 and dates as seconds since 1970; Statement::column turns them back.
const char* columnType(AttributeType type) {
  switch (type) {
    case AttributeType::String: return "TEXT";
    case AttributeType::Integer: return "INTEGER";
    case AttributeType::Double: return "REAL";
    case AttributeType::Bool: return "INTEGER";
    case AttributeType::Date: return "REAL";
    case AttributeType::Binary: return "BLOB";
  }
  return "";
}

// Owns one prepared statement and finalizes it on leaving scope, so it cannot be copied. Callers
// check ok() before binding or stepping, and read errorMessage() before other work on the
// connection replaces its latest error.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  std::string errorMessage() const { return sqlite3_errmsg(db_); }

  // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
  // because writeChanges passes temporaries from value() that are gone before the statement is
  // stepped.
  bool bind(int index, const AttributeValue& v) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v)) {
      rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text64(stmt_, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto* i = std::get_if<long long>(&v)) {
      rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* b = std::get_if<bool>(&v)) {
      rc = sqlite3_bind_int64(stmt_, index, *b ? 1 : 0);
    } else if (auto* date = std::get_if<Date>(&v)) {
      rc = sqlite3_bind_double(stmt_, index, date->secondsSince1970);
    } else if (auto* blob = std::get_if<Blob>(&v)) {
      rc = sqlite3_bind_blob64(stmt_, index, blob->bytes.data(), blob->bytes.size(), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK;
  }

  AttributeValue column(int index, AttributeType type) const {
    // Checked before reading, since a NULL would otherwise come back as 0 or empty, and the
    // reported kind is undefined once a read has converted the value.
    int kind = sqlite3_column_type(stmt_, index);
    if (kind == SQLITE_NULL) return std::monostate{};
    switch (type) {
      case AttributeType::String: {
        // The text call must come before the byte count, which then gives the length of the UTF-8
        // form and keeps embedded zero bytes.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
      }
      case AttributeType::Integer: return static_cast<long long>(sqlite3_column_int64(stmt_, index));
      case AttributeType::Double: return sqlite3_column_double(stmt_, index);
      case AttributeType::Bool: return sqlite3_column_int64(stmt_, index) != 0;
      case AttributeType::Date: return Date{sqlite3_column_double(stmt_, index)};
      case AttributeType::Binary: {
        const void* bytes = sqlite3_column_blob(stmt_, index);
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
        // SQLite gives a null pointer for a zero-length blob; it becomes an empty Blob, distinct
        // from the absent value handled above.
        return Blob{Data(bytes ? static_cast<const char*>(bytes) : "", size)};
      }
    }
    return std::monostate{};
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::optional<Error> exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
  std::string text = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return storeError(sqlite3_extended_errcode(db), text);
}

// Returns -1, 0 or 1. fetch() uses it for both matching and sorting, on values already brought to
// the attribute's type, so differing indexes there mean that one side is absent; monostate has
// index 0.
int compareValues(const AttributeValue& a, const AttributeValue& b) {
  if (a.index() != b.index()) {
    // Absent sorts first, as NULL does in SQLite.
    return a.index() < b.index() ? -1 : 1;
  }
  auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
  // Strings compare byte by byte, as SQLite's BINARY collation does.
  if (auto* s = std::get_if<std::string>(&a)) return three(*s, std::get<std::string>(b));
  if (auto* i = std::get_if<long long>(&a)) return three(*i, std::get<long long>(b));
  if (auto* d = std::get_if<double>(&a)) return three(*d, std::get<double>(b));
  if (auto* f = std::get_if<bool>(&a)) return three(*f, std::get<bool>(b));
  if (auto* t = std::get_if<Date>(&a)) return three(t->secondsSince1970, std::get<Date>(b).secondsSince1970);
  if (auto* blob = std::get_if<Blob>(&a)) return three(blob->bytes, std::get<Blob>(b).bytes);
  return 0;
}

// Adds missing tables and columns and changes nothing else, so an existing column keeps its type
// even if the model now declares another. Runs inside the caller's transaction, so a failure
// halfway can be undone.
std::optional<Error> prepareSchema(sqlite3* db, const RecordModel& model) {
  for (const auto& entity : model.entities()) {
    std::string create = "CREATE TABLE IF NOT EXISTS " + quoted(entity.name) + " (";
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
      if (i) create += ", ";
      create += quoted(entity.attributes[i].name) + " " + columnType(entity.attributes[i].type);
    }
    // SQLite needs at least one column in a table.
    if (entity.attributes.empty()) create += "_placeholder INTEGER";
    create += ")";
    if (auto err = exec(db, create)) return err;

    Statement info(db, "PRAGMA table_info(" + quoted(entity.name) + ")");
    if (!info.ok()) return storeError(sqlite3_extended_errcode(db), info.errorMessage());
    std::set<std::string> existing;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
      existing.insert(asciiLowercase(name ? name : ""));
    }
    if (rc != SQLITE_DONE) return storeError(sqlite3_extended_errcode(db), info.errorMessage());
    for (const auto& attr : entity.attributes) {
      // Column names ignore case in SQLite: with "title" in the file, adding "Title" would fail as
      // a duplicate.
      if (existing.count(asciiLowercase(attr.name))) continue;
      // Rows already in the table hold NULL in the new column, which reads as absent.
      if (auto err = exec(db, "ALTER TABLE " + quoted(entity.name) + " ADD COLUMN " + quoted(attr.name) + " " +
                                  columnType(attr.type))) {
        return err;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

RecordStore::RecordStore(std::filesystem::path file, RecordModel model, sqlite3* db)
    : file_(std::move(file)), model_(std::move(model)), db_(db) {}

RecordStore::~RecordStore() {
  if (hasChanges()) logWarning("RecordStore: closing " + file_.string() + " with unsaved changes");
  sqlite3_close_v2(db_);
}

RecordStore::OpenResult RecordStore::open(const std::filesystem::path& file, RecordModel model) {
  auto fail = [&](Error e) {
    e.message = "cannot open the record store " + file.string() + ": " + e.message;
    logError(e.message);
    return OpenResult{nullptr, std::move(e)};
  };
  // Checked before the file is opened, so a bad model creates no file and its names never reach
  // SQL.
  if (auto err = model.validate()) return fail(*err);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle, which carries the message and must be closed; it is
    // null when SQLite could not allocate one.
    Error e = storeError(rc, db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return fail(e);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // Takes the write lock before the schema is read, so no other connection can alter the tables
  // between the check and the change. A locked file is retried for up to 2000 ms.
  std::optional<Error> err = exec(db, "BEGIN IMMEDIATE");
  if (!err) {
    err = prepareSchema(db, model);
    if (!err) err = exec(db, "COMMIT");
    // Covers a failed COMMIT too; its own result is ignored so that the first error is reported.
    if (err) exec(db, "ROLLBACK");
  }
  if (err) {
    sqlite3_close_v2(db);
    return fail(*err);
  }
  return OpenResult{std::shared_ptr<RecordStore>(new RecordStore(file, std::move(model), db)), std::nullopt};
}

std::shared_ptr<ManagedObject> RecordStore::insertNewObject(const std::string& entityName, platform::SourceLocation where) {
  requireMainThread("The record store", where);
  const EntityDescription* entity = model_.entity(entityName);
  if (!entity) {
    logError("RecordStore: no entity named \"" + entityName + "\"");
    return nullptr;
  }
  auto object = std::shared_ptr<ManagedObject>(new ManagedObject(*entity, weak_from_this()));
  // In this state later setValue calls do not report to the store, so the object gets one INSERT
  // and no UPDATE.
  object->state_ = ManagedObject::State::Inserted;
  inserted_.push_back(object);
  return object;
}

void RecordStore::deleteObject(const std::shared_ptr<ManagedObject>& object, platform::SourceLocation where) {
  requireMainThread("The record store", where);
  if (!object || object->store_.lock().get() != this) return;
  using State = ManagedObject::State;
  switch (object->state_) {
    case State::Inserted:
      // It was never written, so there is no row to delete.
      std::erase(inserted_, object);
      object->state_ = State::Detached;
      break;
    // Leaving updated_ keeps the object in one list, so save writes only a DELETE. Its edited
    // values stay until a rollback restores them.
    case State::Updated: std::erase(updated_, object); [[fallthrough]];
    case State::Clean:
      object->state_ = State::Deleted;
      deleted_.push_back(object);
      break;
    case State::Deleted:
    case State::Detached: break;
  }
}

void RecordStore::objectDidChange(const std::shared_ptr<ManagedObject>& object) { updated_.push_back(object); }

std::shared_ptr<ManagedObject> RecordStore::objectForRow(const EntityDescription& entity, long long rowId,
                                                         std::map<std::string, AttributeValue> values) {
  auto key = std::make_pair(entity.name, rowId);
  if (auto it = registered_.find(key); it != registered_.end()) {
    // A live object wins and the values just read are dropped, so unsaved edits survive a fetch.
    // Values written by another connection are not picked up while it lives.
    if (auto alive = it->second.lock()) return alive;
  }
  auto object = std::shared_ptr<ManagedObject>(new ManagedObject(entity, weak_from_this()));
  object->rowId_ = rowId;
  // Copied before the move below empties values; rollback restores from this copy.
  object->committed_ = values;
  object->values_ = std::move(values);
  registered_[key] = object;
  return object;
}

// Checks the request against the model, lets SQLite find candidate rows, then corrects them with
// unsaved changes before sorting and cutting. A failure returns no objects.
FetchResult RecordStore::fetch(const FetchRequest& request, platform::SourceLocation where) {
  requireMainThread("The record store", where);
  FetchResult result;
  auto fail = [&](Error e) {
    logError("RecordStore: fetch of " + request.entityName + " failed: " + e.message);
    result.error = std::move(e);
    return result;
  };
  const EntityDescription* entity = model_.entity(request.entityName);
  if (!entity) return fail(storeError(11, "no entity named \"" + request.entityName + "\""));

  std::vector<std::pair<const AttributeDescription*, AttributeValue>> conditions;
  for (const auto& [name, value] : request.predicate) {
    const AttributeDescription* attr = entity->attribute(name);
    if (!attr) return fail(storeError(12, entity->name + " has no attribute \"" + name + "\""));
    // With the declared type, a condition of 1 on a Bool attribute becomes true and equals the
    // bools held in memory.
    auto coerced = coerceValue(attr->type, value);
    if (!coerced) return fail(storeError(13, "value of the wrong type for " + entity->name + "." + name));
    conditions.emplace_back(attr, std::move(*coerced));
  }
  for (const auto& sort : request.sortDescriptors) {
    // An undeclared key would otherwise read as absent on every object and sort nothing.
    if (!entity->attribute(sort.key))
      return fail(storeError(12, entity->name + " has no attribute \"" + sort.key + "\""));
  }

  // Entries outlive their weakly held objects, so dead ones are swept once the map passes 1024
  // entries.
  if (registered_.size() > 1024) std::erase_if(registered_, [](const auto& kv) { return kv.second.expired(); });

  std::string sql = "SELECT rowid";
  for (const auto& attr : entity->attributes) sql += ", " + quoted(attr.name);
  sql += " FROM " + quoted(entity->name);
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    sql += i ? " AND " : " WHERE ";
    // In SQL nothing equals NULL, so an absent value needs IS NULL and takes no parameter.
    // Conditions a = 5, b absent, c = 7 give "a" = ? AND "b" IS NULL AND "c" = ?, with 5 and 7
    // bound to parameters 1 and 2.
    bool isNullTest = std::holds_alternative<std::monostate>(conditions[i].second);
    sql += quoted(conditions[i].first->name) + (isNullTest ? " IS NULL" : " = ?");
  }
  sql += " ORDER BY rowid";
  Statement stmt(db_, sql);
  if (!stmt.ok()) return fail(storeError(sqlite3_extended_errcode(db_), stmt.errorMessage()));
  int param = 1;
  for (const auto& c : conditions) {
    if (std::holds_alternative<std::monostate>(c.second)) continue;
    if (!stmt.bind(param++, c.second)) return fail(storeError(sqlite3_extended_errcode(db_), stmt.errorMessage()));
  }

  auto matches = [&](const ManagedObject& o) {
    return std::all_of(conditions.begin(), conditions.end(),
                       [&](const auto& c) { return compareValues(o.value(c.first->name), c.second) == 0; });
  };

  std::vector<std::shared_ptr<ManagedObject>> found;
  std::set<const ManagedObject*> seen;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::map<std::string, AttributeValue> values;
    for (std::size_t i = 0; i < entity->attributes.size(); ++i) {
      values[entity->attributes[i].name] = stmt.column(static_cast<int>(i) + 1, entity->attributes[i].type);
    }
    auto object = objectForRow(*entity, sqlite3_column_int64(stmt.get(), 0), std::move(values));
    seen.insert(object.get());
    // Pending changes decide over the stored row.
    if (object->isDeleted() || !matches(*object)) continue;
    found.push_back(object);
  }
  if (rc != SQLITE_DONE) return fail(storeError(sqlite3_extended_errcode(db_), stmt.errorMessage()));

  // An edit can bring in an object whose stored row failed the query. If done is false in the file
  // and true in memory, a fetch for true finds it here, while a fetch for false gets the row and
  // drops it above. seen prevents adding an object twice.
  for (const auto& object : updated_) {
    if (object->entityName() == entity->name && !seen.count(object.get()) && matches(*object)) {
      found.push_back(object);
    }
  }
  // Keep store order among stored objects.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->rowId_ < b->rowId_; });
  // New objects still have row id 0 and would sort to the front, so they are added after the sort,
  // in insertion order.
  for (const auto& object : inserted_) {
    if (object->entityName() == entity->name && matches(*object)) found.push_back(object);
  }

  if (!request.sortDescriptors.empty()) {
    // The first key that differs decides; ties keep the order built above, because the sort is
    // stable. Descending flips the sign, so absent values then come last.
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
      for (const auto& sort : request.sortDescriptors) {
        int c = compareValues(a->value(sort.key), b->value(sort.key));
        if (c != 0) return sort.ascending ? c < 0 : c > 0;
      }
      return false;
    });
  }
  // Cut last and not by a LIMIT in the SQL, since unsaved changes can add, drop or reorder
  // objects: with a limit of 2, a new object that sorts first must push out a stored one.
  if (request.fetchLimit > 0 && found.size() > request.fetchLimit) found.resize(request.fetchLimit);
  result.objects = std::move(found);
  return result;
}

bool RecordStore::hasChanges() const { return !inserted_.empty() || !updated_.empty() || !deleted_.empty(); }

// Runs inside the transaction that save() began and commits it itself. Objects and lists are
// touched only after COMMIT succeeds, so an earlier return leaves every change pending for another
// try.
std::optional<Error> RecordStore::writeChanges() {
  // Row ids wait here, in the order of inserted_, because a failed save must not leave ids on the
  // objects.
  std::vector<long long> newIds;
  // Inserts run before deletes, so SQLite picks new ids while the rows to be deleted still occupy
  // theirs.
  for (const auto& object : inserted_) {
    const auto& attrs = object->entity().attributes;
    std::string sql = "INSERT INTO " + quoted(object->entityName());
    if (attrs.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (std::size_t i = 0; i < attrs.size(); ++i) {
        names += (i ? ", " : "") + quoted(attrs[i].name);
        marks += i ? ", ?" : "?";
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    Statement stmt(db_, sql);
    if (!stmt.ok()) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
    for (std::size_t i = 0; i < attrs.size(); ++i) stmt.bind(static_cast<int>(i) + 1, object->value(attrs[i].name));
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
    newIds.push_back(sqlite3_last_insert_rowid(db_));
  }
  for (const auto& object : updated_) {
    const auto& attrs = object->entity().attributes;
    if (attrs.empty()) continue;
    std::string sql = "UPDATE " + quoted(object->entityName()) + " SET ";
    // Sets every attribute, changed or not, since the object does not track which ones were
    // edited.
    for (std::size_t i = 0; i < attrs.size(); ++i) sql += (i ? ", " : "") + quoted(attrs[i].name) + " = ?";
    sql += " WHERE rowid = ?";
    Statement stmt(db_, sql);
    if (!stmt.ok()) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
    for (std::size_t i = 0; i < attrs.size(); ++i) stmt.bind(static_cast<int>(i) + 1, object->value(attrs[i].name));
    // The row id follows the attributes: with three of them it is parameter 4.
    stmt.bind(static_cast<int>(attrs.size()) + 1, object->rowId_);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
  }
  for (const auto& object : deleted_) {
    Statement stmt(db_, "DELETE FROM " + quoted(object->entityName()) + " WHERE rowid = ?");
    if (!stmt.ok()) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
    stmt.bind(1, object->rowId_);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return storeError(sqlite3_extended_errcode(db_), stmt.errorMessage());
  }
  if (auto err = exec(db_, "COMMIT")) return err;

  using State = ManagedObject::State;
  for (std::size_t i = 0; i < inserted_.size(); ++i) {
    auto& object = inserted_[i];
    object->rowId_ = newIds[i];
    object->state_ = State::Clean;
    object->committed_ = object->values_;
    // Lets a later fetch of this row return the same object instead of building a second one.
    registered_[{object->entityName(), object->rowId_}] = object;
  }
  for (auto& object : updated_) {
    object->state_ = State::Clean;
    object->committed_ = object->values_;
  }
  for (auto& object : deleted_) {
    object->state_ = State::Detached;
    // SQLite may give the freed row id to a later record, which must not resolve to this object.
    registered_.erase({object->entityName(), object->rowId_});
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  return std::nullopt;
}

std::optional<Error> RecordStore::save(platform::SourceLocation where) {
  requireMainThread("The record store", where);
  // With nothing pending no transaction is started, so the write lock is not taken.
  if (!hasChanges()) return std::nullopt;
  std::optional<Error> err = exec(db_, "BEGIN IMMEDIATE");
  if (!err) {
    err = writeChanges();
    if (err) exec(db_, "ROLLBACK");
  }
  if (err) {
    err->message = "save failed: " + err->message;
    logError("RecordStore: " + file_.string() + ": " + err->message);
  }
  return err;
}

void RecordStore::rollback(platform::SourceLocation where) {
  requireMainThread("The record store", where);
  using State = ManagedObject::State;
  // Objects the app still holds stay readable, but setValue refuses them from here on.
  for (auto& object : inserted_) object->state_ = State::Detached;
  // No SQL is needed, since pending changes live only in memory. A deleted object may carry edits
  // made before its deletion, so both lists get their committed values back.
  for (auto* list : {&updated_, &deleted_}) {
    for (auto& object : *list) {
      object->values_ = object->committed_;
      object->state_ = State::Clean;
    }
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
}

}  // namespace platform
