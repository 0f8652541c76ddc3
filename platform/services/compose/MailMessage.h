// A mail as the composer sends it, rendered as an RFC 5322 message: MIME
// with the body as quoted-printable text (plain or HTML) and attachments as
// base64 parts of a multipart/mixed message, CRLF line ends throughout.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

struct MailAttachment {
  Data data;
  std::string mimeType;
  std::string fileName;
};

class MailMessage {
 public:
  std::string from = "me@localhost";
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  bool isHTML = false;
  std::vector<MailAttachment> attachments;
  TimePoint date{};

  struct Rendered {
    std::string text;
    std::optional<Error> error;  // an address that is not one; text is then empty
  };
  Rendered render() const;

  // A bare address (local@domain) with nothing that could end or split a header.
  static bool isValidAddress(const std::string& address);
  static std::string quotedPrintable(const std::string& text);
};

}  // namespace platform
