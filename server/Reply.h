// What the stand-in server answers: a status, a content type and the bytes.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zvserver {

struct Reply {
  int status = 200;
  std::string contentType;
  std::string body;
  bool isText = false;  // fixture text, in which {{base}} placeholders are filled in
  std::vector<std::pair<std::string, std::string>> headers{};  // extra ones, such as a redirect's Location

  static Reply notFound(std::string message) { return {404, "text/plain; charset=utf-8", std::move(message)}; }
};

// The content type a fixture or static file gets from its extension
// ("json", "png" ...); application/octet-stream when unknown.
std::string contentTypeForExtension(const std::string& extension);
// Whether files of this extension are text, so {{base}} placeholders in them
// are filled in.
bool isTextExtension(const std::string& extension);

}  // namespace zvserver
