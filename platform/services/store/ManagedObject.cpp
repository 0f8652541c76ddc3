/*
 * Reads and writes the attribute values of one record. Writes funnel through setValue, which
 * checks the name against the entity, coerces the value to the declared type and, on the first
 * change to a clean object, hands the object to its store for the next save. Typed reads go
 * through value(), which returns a copy, and convert among text, numbers and bools; dates and
 * binary data are not converted.
 */
#include "platform/services/store/ManagedObject.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/RecordStore.h"

namespace platform {

AttributeValue ManagedObject::value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? AttributeValue() : it->second;
}

bool ManagedObject::isNull(const std::string& name) const {
  return std::holds_alternative<std::monostate>(value(name));
}

bool ManagedObject::setValue(const std::string& name, AttributeValue v) {
  const AttributeDescription* attr = entity_.attribute(name);
  if (!attr) {
    logError("RecordStore: " + entity_.name + " has no attribute \"" + name + "\"");
    return false;
  }
  auto coerced = coerceValue(attr->type, v);
  if (!coerced) {
    logError("RecordStore: value of the wrong type for " + entity_.name + "." + name + " (" +
             attributeTypeName(attr->type) + ")");
    return false;
  }
  if (state_ == State::Deleted || state_ == State::Detached) {
    logWarning("RecordStore: change to a deleted " + entity_.name + " ignored");
    return false;
  }
  values_[name] = std::move(*coerced);
  // Only the step from Clean to Updated reports to the store, so an object enters its change list
  // once however many values are set. An inserted object is already pending there.
  if (state_ == State::Clean) {
    state_ = State::Updated;
    if (auto store = store_.lock()) store->objectDidChange(shared_from_this());
  }
  return true;
}

bool ManagedObject::setValueFromJson(const std::string& name, const Value& v) {
  // The declared type steers the JSON conversion, so it must be known before setValue can run.
  const AttributeDescription* attr = entity_.attribute(name);
  if (!attr) {
    logError("RecordStore: " + entity_.name + " has no attribute \"" + name + "\"");
    return false;
  }
  return setValue(name, attributeValueFromJson(attr->type, v));
}

std::string ManagedObject::stringValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
  // The platform:: prefix is needed because the member of the same name hides the free function.
  if (auto* d = std::get_if<double>(&v)) return platform::stringValue(Value(*d));
  if (auto* b = std::get_if<bool>(&v)) return *b ? "1" : "0";
  return "";
}

long long ManagedObject::integerValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* i = std::get_if<long long>(&v)) return *i;
  // Truncates toward zero, so 2.9 reads as 2 and -2.9 as -2; infinities and NaN read as 0.
  if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? static_cast<long long>(*d) : 0;
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) return intFromText(*s);
  return 0;
}

double ManagedObject::doubleValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<long long>(&v)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) return doubleFromText(*s);
  return 0;
}

bool ManagedObject::boolValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* s = std::get_if<std::string>(&v)) return platform::boolValue(Value(*s));
  // 0.5 truncates to 0 as an integer, so the double read is needed to make it true. Absent values,
  // dates and blobs give false.
  return integerValue(name) != 0 || doubleValue(name) != 0;
}

std::optional<Date> ManagedObject::dateValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* d = std::get_if<Date>(&v)) return *d;
  return std::nullopt;
}

std::optional<Data> ManagedObject::dataValue(const std::string& name) const {
  AttributeValue v = value(name);
  if (auto* b = std::get_if<Blob>(&v)) return b->bytes;
  return std::nullopt;
}

}  // namespace platform
