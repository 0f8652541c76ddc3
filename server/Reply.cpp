/*
 * Maps a file extension to its content type and to whether it is text, both read from one table so
 * the two answers cannot drift apart.
 */
#include "server/Reply.h"

#include <map>

namespace zvserver {
namespace {

struct TypeInfo {
  const char* contentType;
  bool text;
};

const std::map<std::string, TypeInfo>& types() {
  // Built on the first call, which C++ makes thread-safe, and constant afterwards, so later
  // lookups need no lock.
  static const std::map<std::string, TypeInfo> table = {
      {"json", {"application/json", true}},
      {"xml", {"text/xml; charset=utf-8", true}},
      {"rss", {"application/rss+xml", true}},
      {"atom", {"application/atom+xml", true}},
      {"txt", {"text/plain; charset=utf-8", true}},
      {"html", {"text/html; charset=utf-8", true}},
      {"htm", {"text/html; charset=utf-8", true}},
      {"css", {"text/css", true}},
      {"js", {"application/javascript", true}},
      {"strings", {"text/plain; charset=utf-8", true}},
      {"png", {"image/png", false}},
      {"jpg", {"image/jpeg", false}},
      {"jpeg", {"image/jpeg", false}},
      {"gif", {"image/gif", false}},
      {"zip", {"application/zip", false}},
      {"mp3", {"audio/mpeg", false}},
      {"mp4", {"video/mp4", false}},
      {"wav", {"audio/wav", false}},
  };
  return table;
}

}  // namespace

std::string contentTypeForExtension(const std::string& extension) {
  // Keys are lower case and have no dot: "png" is found, but "PNG" and ".png" get
  // application/octet-stream.
  auto it = types().find(extension);
  return it == types().end() ? "application/octet-stream" : it->second.contentType;
}

bool isTextExtension(const std::string& extension) {
  auto it = types().find(extension);
  // An unknown extension counts as not text.
  return it != types().end() && it->second.text;
}

}  // namespace zvserver
