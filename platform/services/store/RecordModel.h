// The record store's schema, declared in code: entities with typed
// attributes. Names become SQLite table and column names, so they are
// checked to be plain identifiers before any store opens.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

enum class AttributeType { String, Integer, Double, Bool, Date, Binary };

struct Blob {
  Data bytes;
  bool operator==(const Blob&) const = default;
};

// monostate is the absent value (every attribute may be absent).
using AttributeValue = std::variant<std::monostate, std::string, long long, double, bool, Date, Blob>;

struct AttributeDescription {
  std::string name;
  AttributeType type = AttributeType::String;
};

struct EntityDescription {
  std::string name;
  std::vector<AttributeDescription> attributes;

  const AttributeDescription* attribute(const std::string& attributeName) const;
};

class RecordModel {
 public:
  RecordModel() = default;
  explicit RecordModel(std::vector<EntityDescription> entities) : entities_(std::move(entities)) {}

  RecordModel& add(EntityDescription entity);
  const std::vector<EntityDescription>& entities() const { return entities_; }
  const EntityDescription* entity(const std::string& name) const;

  // Names must be identifiers ([A-Za-z_][A-Za-z0-9_]*), not SQLite's own
  // (sqlite_*, rowid, oid, _rowid_), and unique.
  std::optional<Error> validate() const;

 private:
  std::vector<EntityDescription> entities_;
};

const char* attributeTypeName(AttributeType type);
// The value converted to the attribute's type: numbers between the numeric
// types, a JSON value by the platform's coercions; nullopt when it cannot be.
std::optional<AttributeValue> coerceValue(AttributeType type, const AttributeValue& value);
AttributeValue attributeValueFromJson(AttributeType type, const Value& v);

}  // namespace platform
