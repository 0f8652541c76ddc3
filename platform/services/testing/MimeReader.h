// Reads back the messages composers leave in the Outbox, for tests: header
// fields (unfolded, encoded words decoded) and MIME parts with their bodies
// decoded from base64 or quoted-printable.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace servicestest {

struct MimePart {
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;                            // decoded
  std::string header(const std::string& name) const;
  std::vector<MimePart> parts;  // of a multipart body
};

// Fails the running test (and returns what it could) when the text is not
// a well-formed message: every line must end in CRLF.
MimePart readMime(const std::string& text);
std::string decodeQuotedPrintable(const std::string& text);

}  // namespace servicestest
