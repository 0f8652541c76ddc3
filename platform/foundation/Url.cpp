/*
 * Splits an address into its parts, and escapes, decodes and rebuilds the texts that go into one.
 * Parsing peels the text from the outside in: scheme, fragment, query, then authority and path.
 * The parts stay percent-encoded as written, and only queryItems() decodes, after it has split on
 * the separators, so an escaped separator never splits a value. The escaping functions work byte
 * by byte and differ in which bytes they let through.
 */
#include "platform/foundation/Url.h"

#include <cctype>

#include "platform/foundation/Strings.h"

namespace platform {
namespace {

bool isUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isReserved(unsigned char c) {
  switch (c) {
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both hex digits must lie within the text: "%41" is an escape, "%4" at the end is not.
bool isEscapeAt(std::string_view s, std::size_t i) {
  return i + 2 < s.size() && s[i] == '%' && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0;
}

// The unsigned byte keeps both table indexes within 0 to 15; 0x2F gives "%2F".
void appendEscaped(std::string& out, unsigned char c) {
  static const char* const kHex = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

bool needsHost(const std::string& scheme) { return scheme == "http" || scheme == "https" || scheme == "ftp"; }

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  // Spaces, control characters and DEL are refused anywhere in the text; bytes from 0x80 up pass.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return std::nullopt;

  Url url;
  url.text = std::string(text);

  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = text[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  url.scheme = asciiLowercase(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // The fragment must come off before the query, since a '?' after '#' belongs to the fragment:
  // "a#b?c" has no query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));

    // The last '@' ends the user part, so the host is what follows it. A password stays in user:
    // "me:pw@h" gives user "me:pw".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.user = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view portText;
    // Brackets are handled first because the colons inside them are not port separators.
    // "[::1]:8080" gives host "[::1]", brackets kept, and port 8080.
    if (authority.starts_with('[')) {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      url.host = std::string(authority.substr(0, close + 1));
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        portText = after.substr(1);
      }
    } else if (auto pc = authority.rfind(':'); pc != std::string_view::npos) {
      url.host = std::string(authority.substr(0, pc));
      portText = authority.substr(pc + 1);
    } else {
      url.host = std::string(authority);
    }
    url.host = asciiLowercase(url.host);
    // A bare colon, as in "h:", is accepted and leaves port unset.
    if (!portText.empty()) {
      // Five digits at most keep the sum far from overflowing an int; 99999 still fits and is
      // refused by the range check below.
      if (portText.size() > 5) return std::nullopt;
      int port = 0;
      for (char c : portText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port > 65535) return std::nullopt;
      url.port = port;
    }
  } else {
    url.path = std::string(rest);
  }

  if (needsHost(url.scheme) && url.host.empty()) return std::nullopt;
  return url;
}

// A port of 0 counts as not given, and a scheme without a default here yields 0.
int Url::effectivePort() const {
  if (port) return port;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  if (scheme == "ftp") return 21;
  return 0;
}

std::string Url::pathAndQuery() const {
  std::string out = path.empty() && !host.empty() ? "/" : path;
  if (!query.empty()) out += "?" + query;
  return out;
}

// Order and duplicate names are kept. "a=1&&b&c=x=y+z" gives a with "1", b with an empty value and
// c with "x=y z": empty parts are skipped and only the first '=' separates.
std::vector<std::pair<std::string, std::string>> Url::queryItems() const {
  std::vector<std::pair<std::string, std::string>> items;
  std::string_view q = query;
  while (!q.empty()) {
    std::size_t amp = q.find('&');
    std::string_view part = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
    if (part.empty()) continue;
    std::size_t eq = part.find('=');
    if (eq == std::string_view::npos)
      items.emplace_back(percentDecode(part, true), std::string());
    else
      items.emplace_back(percentDecode(part.substr(0, eq), true), percentDecode(part.substr(eq + 1), true));
  }
  return items;
}

bool isValidUrl(std::string_view text) { return Url::parse(text).has_value(); }

std::string percentEncodeQueryComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) out += static_cast<char>(c);
    else appendEscaped(out, c);
  }
  return out;
}

// Differs from percentEncodeQueryComponent only in writing a space as '+'; a real '+' becomes
// "%2B", so the two stay distinct.
std::string formEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else appendEscaped(out, c);
  }
  return out;
}

// Keeps a stack of segments that ".." pops, and a ".." with nothing left to pop is dropped.
// "/a/b/../c" gives "/a/c".
std::string removeDotSegments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute) start = 1;
  bool trailing = false;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Reset for each segment, so only a final "." or ".." counts: "/a/b/.." becomes "/a/", with
    // its closing slash.
    trailing = false;
    if (seg == "..") {
      if (!out.empty()) out.pop_back();
      trailing = true;
    } else if (seg == ".") {
      trailing = true;
    } else {
      out.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) result += (i ? "/" : "") + out[i];
  if (trailing && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

// Existing escapes are kept and a stray '%' is escaped, so a second pass changes nothing: "50%
// %41" becomes "50%25%20%41" and stays so.
std::string encodeIllegalCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (isUnreserved(c) || isReserved(c) || (c == '%' && isEscapeAt(text, i))) out += static_cast<char>(c);
    else appendEscaped(out, c);
  }
  return out;
}

// A '%' without two hex digits is copied as it stands. The result is raw bytes and need not be
// valid UTF-8.
std::string percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && isEscapeAt(text, i)) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else if (c == '+' && plusAsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Names and values are escaped before joining, so '&', '=' and '+' inside them survive a later
// queryItems(). An empty list gives an empty string, and an empty value still gets its '='.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string out;
  for (const auto& [name, value] : items) {
    if (!out.empty()) out += '&';
    out += percentEncodeQueryComponent(name);
    out += '=';
    out += percentEncodeQueryComponent(value);
  }
  return out;
}

}  // namespace platform
