/*
 * Parses a message into a tree of MimePart values, checking its form with gtest expectations on
 * the way. readMime splits head from body at the first blank line, unfolds and decodes the header
 * fields, then either calls itself for each part of a multipart body or decodes a single body by
 * its transfer encoding. Most failed checks are recorded without stopping the parse, so the caller
 * still gets a result.
 */
#include "platform/services/testing/MimeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Strings.h"

namespace servicestest {
namespace {

// Decodes only base64 words marked exactly "=?UTF-8?B?"; other text is copied. "=?UTF-8?B?SGk=?=
// there" gives "Hi there", and a word that is never closed stays as it is.
std::string decodeWords(const std::string& value) {
  std::string out;
  std::size_t at = 0;
  while (at < value.size()) {
    auto start = value.find("=?UTF-8?B?", at);
    if (start == std::string::npos) {
      out += value.substr(at);
      break;
    }
    std::string between = value.substr(at, start - at);
    // Blanks between two encoded words vanish.
    if (between.find_first_not_of(" \t") != std::string::npos) out += between;
    auto end = value.find("?=", start + 10);
    if (end == std::string::npos) {
      out += value.substr(start);
      break;
    }
    out += platform::base64DecodeLenient(value.substr(start + 10, end - start - 10));
    at = end + 2;
  }
  return out;
}

// Searches a lower-cased copy but cuts from the original, since a boundary's case matters. The
// value ends at its closing quote or, unquoted, at the next semicolon; a missing parameter gives
// an empty string.
std::string parameter(const std::string& header, const std::string& name) {
  auto at = platform::asciiLowercase(header).find(name + "=");
  if (at == std::string::npos) return "";
  std::string rest = header.substr(at + name.size() + 1);
  if (!rest.empty() && rest[0] == '"') return rest.substr(1, rest.find('"', 1) - 1);
  return rest.substr(0, rest.find(';'));
}

}  // namespace

std::string MimePart::header(const std::string& name) const {
  auto it = headers.find(platform::asciiLowercase(name));
  return it == headers.end() ? "" : it->second;
}

std::string decodeQuotedPrintable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
    } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;  // soft line break
    } else if (i + 2 < text.size()) {
      // Two hex digits make one byte: "=3D" becomes 0x3D, an equals sign.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

MimePart readMime(const std::string& text) {
  MimePart part;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
    }
  }
  auto split = text.find("\r\n\r\n");
  std::string head = split == std::string::npos ? text : text.substr(0, split);
  std::string body = split == std::string::npos ? "" : text.substr(split + 4);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < head.size()) {
    // The head was cut before its final CRLF, so the last line has none and runs to the end.
    auto eol = head.find("\r\n", at);
    std::string line = head.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    EXPECT_LE(line.size(), 998u);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
      lines.back() += line;
    else
      lines.push_back(line);
    if (eol == std::string::npos) break;
    at = eol + 2;
  }
  for (const auto& line : lines) {
    auto colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << "header without a colon: " << line;
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // A repeated field name overwrites the earlier value, so the last one stays.
    part.headers[platform::asciiLowercase(line.substr(0, colon))] = decodeWords(value);
  }
  std::string type = part.header("content-type");
  if (platform::asciiLowercase(type).rfind("multipart/", 0) == 0) {
    std::string boundary = "--" + parameter(type, "boundary");
    // Text before the first boundary is skipped.
    std::size_t pos = body.find(boundary);
    while (pos != std::string::npos) {
      std::size_t start = pos + boundary.size();
      // Two dashes right after the boundary mark the closing one.
      if (body.compare(start, 2, "--") == 0) break;
      start += 2;  // CRLF after the boundary line
      // The CRLF before a boundary belongs to the boundary, so it is left out of the part's text.
      std::size_t next = body.find("\r\n" + boundary, start);
      if (next == std::string::npos) {
        ADD_FAILURE() << "multipart body without a closing boundary";
        break;
      }
      part.parts.push_back(readMime(body.substr(start, next - start)));
      // Steps over that CRLF, so pos is again at the boundary's dashes, as in the first round.
      pos = next + 2;
    }
    // A multipart's own body stays empty; its content is in parts.
    return part;
  }
  std::string encoding = platform::asciiLowercase(part.header("content-transfer-encoding"));
  if (encoding == "base64")
    part.body = platform::base64DecodeLenient(body);
  else if (encoding == "quoted-printable")
    part.body = decodeQuotedPrintable(body);
  else
    part.body = body;
  return part;
}

}  // namespace servicestest
