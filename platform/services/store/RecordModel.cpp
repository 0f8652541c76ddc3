/*
 * Looks up entities and attributes, checks their names and converts values to an attribute's
 * declared type. add() accepts anything; bad names are found by validate(), which
 * RecordStore::open calls before it touches the file. Values set from code pass coerceValue, which
 * refuses what does not fit, while JSON values first go through attributeValueFromJson, which
 * yields the declared type or the absent value.
 */
#include "platform/services/store/RecordModel.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/foundation/Value.h"
#include "platform/foundation/Strings.h"

namespace platform {
namespace {

Error modelError(const std::string& message) { return Error{"RecordStore", 10, message}; }

// The first character may not be a digit, so "2nd" fails and "_2nd" passes. The unsigned char
// conversions matter because the ctype functions are undefined for negative char values.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A column called rowid or one of its aliases would hide the row id that the store's SQL selects
// and filters by. Case is folded first, so "RowID" is refused too.
bool isReserved(const std::string& name) {
  std::string l = asciiLowercase(name);
  return l.rfind("sqlite_", 0) == 0 || l == "rowid" || l == "oid" || l == "_rowid_";
}

}  // namespace

// The match is case-sensitive. The pointer goes into the attributes vector and must not be kept
// once that vector changes.
const AttributeDescription* EntityDescription::attribute(const std::string& attributeName) const {
  for (const auto& a : attributes) {
    if (a.name == attributeName) return &a;
  }
  return nullptr;
}

// Adding can move the stored entities, so pointers from entity() must not be kept across it.
RecordModel& RecordModel::add(EntityDescription entity) {
  entities_.push_back(std::move(entity));
  return *this;
}

const EntityDescription* RecordModel::entity(const std::string& name) const {
  for (const auto& e : entities_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::optional<Error> RecordModel::validate() const {
  std::set<std::string> entityNames;
  for (const auto& e : entities_) {
    if (!isIdentifier(e.name) || isReserved(e.name)) return modelError("invalid entity name \"" + e.name + "\"");
    // SQLite table names ignore case.
    if (!entityNames.insert(asciiLowercase(e.name)).second) return modelError("entity \"" + e.name + "\" declared twice");
    // A fresh set for each entity, so two entities may both have a "title".
    std::set<std::string> attributeNames;
    for (const auto& a : e.attributes) {
      if (!isIdentifier(a.name) || isReserved(a.name)) {
        return modelError("invalid attribute name \"" + a.name + "\" in " + e.name);
      }
      if (!attributeNames.insert(asciiLowercase(a.name)).second) {
        return modelError("attribute \"" + a.name + "\" declared twice in " + e.name);
      }
    }
  }
  return std::nullopt;
}

const char* attributeTypeName(AttributeType type) {
  switch (type) {
    case AttributeType::String: return "string";
    case AttributeType::Integer: return "integer";
    case AttributeType::Double: return "double";
    case AttributeType::Bool: return "bool";
    case AttributeType::Date: return "date";
    case AttributeType::Binary: return "binary";
  }
  return "?";
}

std::optional<AttributeValue> coerceValue(AttributeType type, const AttributeValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return value;
  auto number = [&]() -> std::optional<double> {
    if (auto* i = std::get_if<long long>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    return std::nullopt;
  };
  switch (type) {
    case AttributeType::String:
      if (std::holds_alternative<std::string>(value)) return value;
      return std::nullopt;
    case AttributeType::Integer:
      // Returned as is, because a trip through double loses digits above 2^53: 9007199254740993
      // would come back as 9007199254740992.
      if (std::holds_alternative<long long>(value)) return value;
      if (auto n = number()) return AttributeValue(static_cast<long long>(*n));
      return std::nullopt;
    case AttributeType::Double:
      if (auto n = number()) return AttributeValue(*n);
      return std::nullopt;
    case AttributeType::Bool:
      // Any non-zero number counts, so 0.5 becomes true rather than being truncated first.
      if (auto n = number()) return AttributeValue(*n != 0);
      return std::nullopt;
    case AttributeType::Date:
      if (std::holds_alternative<Date>(value)) return value;
      return std::nullopt;
    case AttributeType::Binary:
      if (std::holds_alternative<Blob>(value)) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

AttributeValue attributeValueFromJson(AttributeType type, const Value& v) {
  if (v.is_null()) return std::monostate{};
  switch (type) {
    case AttributeType::String: return stringValue(v);
    case AttributeType::Integer: return intValue(v);
    case AttributeType::Double: return doubleValue(v);
    case AttributeType::Bool: return boolValue(v);
    case AttributeType::Date: return Date{doubleValue(v)};
    case AttributeType::Binary: return Blob{stringValue(v)};
  }
  return std::monostate{};
}

}  // namespace platform
