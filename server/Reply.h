// What the stand-in server answers: a status, a content type and the bytes.
#pragma once
#include <chrono>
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
  // The request was acted on, but the connection closes before any answer
  // (an imitated service whose reply is lost on the way).
  bool lost = false;
  // Non-zero: the answer goes a byte at a time, this long apart (an imitated
  // service that acted at once and answers slowly).
  std::chrono::milliseconds trickleEvery{0};

  static Reply notFound(std::string message) { return {404, "text/plain; charset=utf-8", std::move(message)}; }
  static Reply answerLost() {
    Reply reply;
    reply.lost = true;
    return reply;
  }
};

// The content type a fixture or static file gets from its extension
// ("json", "png" ...); application/octet-stream when unknown.
std::string contentTypeForExtension(const std::string& extension);
// Whether files of this extension are text, so {{base}} placeholders in them
// are filled in.
bool isTextExtension(const std::string& extension);

}  // namespace zvserver
