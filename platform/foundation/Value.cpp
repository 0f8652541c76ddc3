#include "platform/foundation/Value.h"

#include "platform/foundation/JsonLimits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace platform {

const Value* find(const Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(std::string(key));
  if (it == v.end()) return nullptr;
  return &*it;
}

bool has(const Value& v, std::string_view key) { return find(v, key) != nullptr; }

long long intFromText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long long result = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (result > (LLONG_MAX - 9) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    result = result * 10 + (text[i] - '0');
  }
  return negative ? -result : result;
}

double doubleFromText(std::string_view text) {
  // from_chars, unlike strtod, ignores the C locale and reads no hex or "inf".
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double d = 0;
  auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), d, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(d)) return 0.0;
  return d;
}

long long intValue(const Value& v) {
  if (v.is_number_unsigned()) return static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), LLONG_MAX));
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return 0;
    // Converting a double beyond the range of long long is undefined.
    if (d >= 9223372036854775807.0) return LLONG_MAX;
    if (d <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(d);
  }
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) return intFromText(v.get_ref<const std::string&>());
  return 0;
}

double doubleValue(const Value& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) return doubleFromText(v.get_ref<const std::string&>());
  return 0.0;
}

bool boolValue(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  return false;
}

std::string stringValue(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_float()) {
    std::ostringstream out;
    out.precision(15);
    out << v.get<double>();
    return out.str();
  }
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return "";
}

bool isNonEmptyString(const Value& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

#define ZV_KEYED(ret, name)                                   \
  ret name(const Value& obj, std::string_view key) {          \
    const Value* v = find(obj, key);                          \
    return v ? name(*v) : name(Value());                      \
  }
ZV_KEYED(long long, intValue)
ZV_KEYED(double, doubleValue)
ZV_KEYED(bool, boolValue)
ZV_KEYED(std::string, stringValue)
ZV_KEYED(bool, isNonEmptyString)
#undef ZV_KEYED

namespace {

// Copying, printing and comparing a value recurse once per level, so a reply
// nested a few hundred thousand deep would overflow the stack, and printing
// it indented (as user defaults are saved) grows with the square of the depth;
// hence kMaxJsonDepth.

bool nestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

int nestingDepth(const Value& v) {
  int deepest = 0;
  std::vector<std::pair<const Value*, int>> pending{{&v, 1}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth);
    for (const Value& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

std::optional<Value> parseJson(std::string_view text) {
  // The parser takes a NUL for the end of its input and would answer with
  // whatever came before it; a NUL is never valid JSON outside a text, and
  // inside one it must be escaped.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (nestsTooDeep(text)) return std::nullopt;
  Value v = Value::parse(text.begin(), text.end(), nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

}  // namespace platform
