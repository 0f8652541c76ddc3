/*
 * Looks up the values of a recorded request by name; each lookup returns a copy of the first
 * match.
 */
#include "server/RecordedRequest.h"

#include <strings.h>

namespace zvserver {
namespace {

std::optional<std::string> firstValue(const NameValues& pairs, std::string_view name) {
  for (const auto& [k, v] : pairs) {
    if (k == name) return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const { return firstValue(query, name); }

std::optional<std::string> RecordedRequest::formValue(std::string_view name) const { return firstValue(form, name); }

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    // Sizes are compared first, since strncasecmp over name.size() characters alone would let
    // "Content" match "Content-Type".
    if (k.size() == name.size() && ::strncasecmp(k.data(), name.data(), name.size()) == 0) return v;
  }
  return std::nullopt;
}

NameValues RecordedRequest::arguments() const {
  NameValues all = query;
  all.insert(all.end(), form.begin(), form.end());
  return all;
}

// The query wins: with a=1 in the query and a=2 in the form this gives "1", while arguments()
// keeps both pairs.
std::optional<std::string> RecordedRequest::argument(std::string_view name) const {
  if (auto v = queryValue(name)) return v;
  return formValue(name);
}

}  // namespace zvserver
