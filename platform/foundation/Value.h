// Value is the one dynamic type: JSON replies, user defaults, settings
// records, tab descriptors and row dictionaries. The helpers give the
// platform's loose coercions in one place. Null and absent stay apart:
// find() returns nullptr for an absent key and a pointer to null for null.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/ValueFwd.h"

namespace platform {

// Absent key, or v is not an object: nullptr.
const Value* find(const Value& v, std::string_view key);
bool has(const Value& v, std::string_view key);

// A number, or the leading (signed) digits of a text, else 0. true is 1.
long long intValue(const Value& v);
long long intValue(const Value& obj, std::string_view key);
// A number, or the leading decimal of a text, else 0.
double doubleValue(const Value& v);
double doubleValue(const Value& obj, std::string_view key);
// true, a non-zero number, or a text starting with Y/y/T/t or a non-zero digit.
bool boolValue(const Value& v);
bool boolValue(const Value& obj, std::string_view key);
// A text as it stands, a number in its shortest form, true/false as "1"/"0",
// anything else "".
std::string stringValue(const Value& v);
std::string stringValue(const Value& obj, std::string_view key);
bool isNonEmptyString(const Value& v);
bool isNonEmptyString(const Value& obj, std::string_view key);
// The leading-number rules above applied to text.
long long intFromText(std::string_view text);
double doubleFromText(std::string_view text);

// Parses JSON; nullopt (never a throw) on bad input, including arrays and
// objects nested more than 512 deep.
std::optional<Value> parseJson(std::string_view text);

}  // namespace platform
