/*
 * Turns a mail into the text that is sent. render checks the addresses first, then writes the main
 * headers through headerLine, which blanks out control characters and folds or encodes the value,
 * and adds the body as quoted-printable. Without attachments the body is the rest of the message;
 * with them it becomes the first part of a multipart, followed by a base64 part for each
 * attachment. The Message-ID and boundary are random, so two renderings of one message differ.
 */
#include "platform/services/compose/MailMessage.h"

#include <cctype>
#include <ctime>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Random.h"

namespace platform {
namespace {

const char* kCrlf = "\r\n";

// Gives two digits per byte, high half first, so randomHex(16) is 32 characters long.
std::string randomHex(int bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    auto b = static_cast<unsigned>(randomNumber() & 0xFF);
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

// The names are spelled out here because strftime would follow the locale, while mail needs the
// English ones. gmtime_r yields UTC, which is why the offset can be the fixed "+0000".
std::string rfc5322Date(TimePoint t) {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto seconds = static_cast<std::time_t>(secondsSince1970(t));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool isPrintableAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Line breaks and other controls never reach a header.
std::string headerSafe(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
  return out;
}

// RFC 2047 encoded words, each under 76 characters, never splitting a character.
std::string encodedWords(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    // 45 bytes make 60 base64 characters, and the 12 of "=?UTF-8?B?" and "?=" bring a word to 72.
    // The next line moves the cut back while it would fall on a UTF-8 continuation byte.
    std::size_t end = std::min(text.size(), start + 45);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // The CRLF and blank continue the header on a new line. Decoders drop blanks between
    // neighbouring encoded words, so the text joins up again.
    if (!first) out += "\r\n ";
    out += "=?UTF-8?B?" + base64Encode(text.substr(start, end - start)) + "?=";
    first = false;
    start = end;
  }
  return out;
}

// Folds an ASCII header value at blanks so lines stay near 78 characters.
std::string foldAscii(const std::string& value, std::size_t used) {
  std::string out;
  std::size_t lineLength = used;
  std::size_t start = 0;
  while (start < value.size()) {
    // The search starts one past the current blank, so each later word carries its leading blank
    // with it. A fold goes in front of that blank, and removing the CRLF restores the value
    // exactly.
    std::size_t blank = value.find(' ', start + 1);
    std::string word = value.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    // lineLength > used keeps the first word on the line of the header name, however long it is.
    if (lineLength + word.size() > 78 && lineLength > used && !word.empty() && word[0] == ' ') {
      out += "\r\n";
      lineLength = 0;
    }
    out += word;
    lineLength += word.size();
    start = blank == std::string::npos ? value.size() : blank;
  }
  return out;
}

std::string headerLine(const std::string& name, const std::string& rawValue) {
  // Controls go first, so the test for printable ASCII below can fail on non-ASCII bytes alone.
  std::string value = headerSafe(rawValue);
  std::size_t used = name.size() + 2;
  std::string folded = isPrintableAscii(value) ? foldAscii(value, used) : encodedWords(value);
  return name + ": " + folded + kCrlf;
}

std::string addressList(const std::vector<std::string>& addresses) {
  std::string out;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i) out += ", ";
    out += addresses[i];
  }
  return out;
}

// Takes "type/subtype" with letters, digits and a few marks. A second slash, a blank or a
// parameter such as "; charset=x" leads to the generic type.
std::string safeMimeType(const std::string& type) {
  auto okChar = [](unsigned char c) {
    return std::isalnum(c) || std::string("!#$&^_.+-").find(c) != std::string::npos;
  };
  auto slash = type.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 >= type.size()) return "application/octet-stream";
  for (std::size_t i = 0; i < type.size(); ++i) {
    if (i != slash && !okChar(static_cast<unsigned char>(type[i]))) return "application/octet-stream";
  }
  return type;
}

std::string safeFileName(const std::string& name) {
  // Keeps what follows the last slash or backslash: "../../etc/a.txt" becomes "a.txt". A name that
  // ends in a slash leaves nothing and becomes "attachment".
  std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  std::string out;
  for (unsigned char c : base) {
    if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
  }
  return out.empty() ? "attachment" : out;
}

std::string dispositionParameters(const std::string& fileName) {
  // A quote or backslash would need escaping inside the quoted form, so such names take the
  // percent-encoded form too.
  bool plain = isPrintableAscii(fileName) && fileName.find_first_of("\"\\") == std::string::npos;
  if (plain) return "filename=\"" + fileName + "\"";
  // RFC 2231: the name percent-encoded as UTF-8.
  std::string encoded;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : fileName) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 0xF];
    }
  }
  return "filename*=UTF-8''" + encoded;
}

// Serves the "name" parameter, which stays in plain quotes. A two-byte letter gives one "_": its
// lead byte is replaced and its continuation byte skipped.
std::string asciiFallback(const std::string& fileName) {
  std::string out;
  for (unsigned char c : fileName) {
    if ((c & 0xC0) == 0x80) continue;  // one "_" per character, not per byte
    out += (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') ? static_cast<char>(c) : '_';
  }
  return out;
}

std::string base64Lines(const Data& data) {
  std::string encoded = base64Encode(data);
  std::string out;
  // 58 bytes of data encode to 80 characters, which gives lines of 76 and 4. Empty data gives no
  // line at all.
  for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + kCrlf;
  return out;
}

}  // namespace

bool MailMessage::isValidAddress(const std::string& address) {
  if (address.empty() || address.size() > 254) return false;
  auto at = address.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size()) return false;
  for (unsigned char c : address) {
    // Barring blanks, commas and angle brackets matters to addressList, which joins addresses with
    // ", " and does no quoting.
    if (c <= 0x20 || c == 0x7F || std::string("<>()[],;:\"\\").find(c) != std::string::npos) return false;
  }
  return true;
}

std::string MailMessage::quotedPrintable(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  std::size_t lineLength = 0;
  auto emit = [&](const std::string& piece) {
    // Stops at 75 to leave room for the "=" of the soft break, so a line has at most 76
    // characters. An escape such as "=C3" comes in as one piece and is not split.
    if (lineLength + piece.size() > 75) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c == '\r' || c == '\n') {
      // CRLF, a lone CR and a lone LF each count as one line end and come out as CRLF.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kCrlf;
      lineLength = 0;
      continue;
    }
    // A blank or tab at the end of a line could be stripped on the way, so it is written as =20 or
    // =09. The end of the text counts as a line end.
    bool lineEnds = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
    bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
    if (literal) {
      emit(std::string(1, static_cast<char>(c)));
    } else {
      emit(std::string{'=', hex[c >> 4], hex[c & 0xF]});
    }
  }
  return out;
}

MailMessage::Rendered MailMessage::render() const {
  Rendered r;
  // All lists are checked before any text is built, so an error returns with text still empty. The
  // first bad address ends the check and is the one named.
  for (const auto* list : {&to, &cc, &bcc}) {
    for (const auto& a : *list) {
      if (!isValidAddress(a)) {
        r.error = Error{"Mail", 1, "\"" + headerSafe(a) + "\" is not a mail address"};
        return r;
      }
    }
  }
  if (!isValidAddress(from)) {
    r.error = Error{"Mail", 1, "the sender address is not a mail address"};
    return r;
  }
  std::string m;
  m += headerLine("Date", rfc5322Date(date));
  m += headerLine("From", from);
  if (!to.empty()) m += headerLine("To", addressList(to));
  if (!cc.empty()) m += headerLine("Cc", addressList(cc));
  if (!bcc.empty()) m += headerLine("Bcc", addressList(bcc));
  m += headerLine("Subject", subject);
  m += headerLine("Message-ID", "<" + randomHex(16) + "@zembravaru.invalid>");
  m += "MIME-Version: 1.0\r\n";

  std::string bodyType = std::string(isHTML ? "text/html" : "text/plain") + "; charset=UTF-8";
  // Headers, blank line and body in one string, so it can either follow the main headers directly
  // or stand as the first part after a boundary. Its last CRLF also puts the next boundary at the
  // start of a line.
  std::string bodyPart = "Content-Type: " + bodyType + kCrlf + "Content-Transfer-Encoding: quoted-printable" + kCrlf +
                         kCrlf + quotedPrintable(body) + kCrlf;
  if (attachments.empty()) {
    m += bodyPart;
    r.text = std::move(m);
    return r;
  }
  // "=_" can appear in neither quoted-printable nor base64 text.
  std::string boundary = "=_zv_" + randomHex(12);
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf + kCrlf;
  m += "This is a multi-part message in MIME format.\r\n";
  m += "--" + boundary + kCrlf + bodyPart;
  for (const auto& a : attachments) {
    std::string name = safeFileName(a.fileName);
    m += "--" + boundary + kCrlf;
    m += "Content-Type: " + safeMimeType(a.mimeType) + "; name=\"" + asciiFallback(name) + "\"" + kCrlf;
    m += "Content-Disposition: attachment; " + dispositionParameters(name) + kCrlf;
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(a.data);
  }
  // The two closing dashes mark the end of the multipart; without them a reader would expect
  // another part.
  m += "--" + boundary + "--" + kCrlf;
  r.text = std::move(m);
  return r;
}

}  // namespace platform
