// One request as the stand-in server received it, kept in its request log for
// tests to read. Plain data: copies are handed out, the log keeps the originals.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvserver {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct UploadedPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;  // decoded, without the query
  NameValues query;  // decoded, in the order sent
  NameValues headers;
  std::string body;  // as sent; empty for multipart bodies, whose parts are below
  NameValues form;   // urlencoded fields, or the multipart parts without a file name
  std::vector<UploadedPart> files;  // multipart parts with a file name
  bool secure = false;              // arrived on the HTTPS listener

  // First value of the name, nullopt when absent.
  std::optional<std::string> queryValue(std::string_view name) const;
  std::optional<std::string> formValue(std::string_view name) const;
  // Case-insensitive; nullopt when absent.
  std::optional<std::string> header(std::string_view name) const;
  // The query and the form together: what fixture matching sees.
  NameValues arguments() const;
  std::optional<std::string> argument(std::string_view name) const;
};

}  // namespace zvserver
