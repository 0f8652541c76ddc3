// One record of a RecordStore entity. The store hands objects out (insert,
// fetch) and keeps one object per stored record; setting a value marks the
// object changed until the store saves or rolls back.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/store/RecordModel.h"

namespace platform {

class RecordStore;

class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
 public:
  const EntityDescription& entity() const { return entity_; }
  const std::string& entityName() const { return entity_.name; }
  // The record's row id; 0 until the object has been saved.
  long long objectID() const { return rowId_; }
  bool isInserted() const { return state_ == State::Inserted; }
  bool isUpdated() const { return state_ == State::Updated; }
  bool isDeleted() const { return state_ == State::Deleted; }

  // The absent value for an unset or undeclared attribute.
  AttributeValue value(const std::string& name) const;
  bool isNull(const std::string& name) const;
  // False (and logged) when the attribute is not declared or the value does
  // not fit its type; numbers convert between the numeric types.
  bool setValue(const std::string& name, AttributeValue v);
  // Sets from a JSON value with the platform's coercions ("3" to 3, 1 to "1").
  bool setValueFromJson(const std::string& name, const Value& v);
  void setNull(const std::string& name) { setValue(name, std::monostate{}); }

  // Typed reads; "" / 0 / false / nullopt when absent.
  std::string stringValue(const std::string& name) const;
  long long integerValue(const std::string& name) const;
  double doubleValue(const std::string& name) const;
  bool boolValue(const std::string& name) const;
  std::optional<Date> dateValue(const std::string& name) const;
  std::optional<Data> dataValue(const std::string& name) const;

 private:
  friend class RecordStore;
  enum class State { Clean, Inserted, Updated, Deleted, Detached };
  ManagedObject(EntityDescription entity, std::weak_ptr<RecordStore> store)
      : entity_(std::move(entity)), store_(std::move(store)) {}

  EntityDescription entity_;
  std::weak_ptr<RecordStore> store_;
  long long rowId_ = 0;
  State state_ = State::Clean;
  std::map<std::string, AttributeValue> values_;
  std::map<std::string, AttributeValue> committed_;  // as last saved or read
};

}  // namespace platform
