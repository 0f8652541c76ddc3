// URLs: parsing, the validity test, and the three encodings the system uses.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct Url {
  std::string scheme;    // lower case
  std::string user;
  std::string host;
  int port = 0;          // 0 when the URL names none
  std::string path;      // as written, still percent-encoded
  std::string query;     // without "?"
  std::string fragment;  // without "#"
  std::string text;      // the whole URL as parsed

  // nullopt when text is not an absolute URL with a scheme (and, for http,
  // https and ftp, a host), or holds spaces or control characters.
  static std::optional<Url> parse(std::string_view text);
  int effectivePort() const;  // port, or the scheme's default
  // Path plus "?query" when there is one.
  std::string pathAndQuery() const;
  // Decoded name=value pairs of the query, in order.
  std::vector<std::pair<std::string, std::string>> queryItems() const;
};

bool isValidUrl(std::string_view text);

// Query-component encoding: A-Z a-z 0-9 - . _ ~ kept, every other UTF-8 byte
// becomes %XX (upper-case hex).
std::string percentEncodeQueryComponent(std::string_view text);
// Form values (application/x-www-form-urlencoded): as above but space is "+".
std::string formEncode(std::string_view text);
// Makes a URL text legal: bytes not allowed in a URL become %XX, while "%XX"
// already present, reserved characters (:/?#[]@!$&'()*+,;=) and unreserved
// ones stay as they are.
std::string encodeIllegalCharacters(std::string_view text);
// A path with its "." and ".." segments resolved (RFC 3986 5.2.4): what a
// relative reference's path becomes against its base.
std::string removeDotSegments(const std::string& path);
// %XX to bytes; "+" to space when plusAsSpace. A bad escape stays as written.
std::string percentDecode(std::string_view text, bool plusAsSpace = false);
// Joins name=value pairs with "&", both encoded as query components.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace platform
