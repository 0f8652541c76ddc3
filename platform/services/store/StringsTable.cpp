/*
 * Reads a strings table, a list of "key" = "value"; entries with comments between them, into a
 * map. The bytes are first turned into UTF-8 from whichever encoding they show, and a single
 * forward pass then parses that text. The first error ends the pass, and the table comes back with
 * its error set and the entries read so far. One helper joins UTF-16 units both for whole files
 * and for \U escapes, so surrogate pairs are treated alike in the two.
 */
#include "platform/services/store/StringsTable.h"

#include <cctype>

namespace platform {
namespace {

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above the Unicode range have no valid UTF-8 form, so they become the
  // replacement character. As an example of the three-byte case, U+20AC gives E2 82 AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Joins UTF-16 code units, pairing surrogates; a lone surrogate becomes U+FFFD.
class Utf16Joiner {
 public:
  explicit Utf16Joiner(std::string& out) : out_(out) {}
  void add(char16_t u) {
    if (high_) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        appendUtf8(out_, 0x10000 + ((char32_t(high_) - 0xD800) << 10) + (u - 0xDC00));
        high_ = 0;
        return;
      }
      // The waiting high half had no partner. The new unit is still handled below and may itself
      // be a high half that starts a pair.
      appendUtf8(out_, 0xFFFD);
      high_ = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
    } else {
      appendUtf8(out_, u);
    }
  }
  // Must be called when the units end or other text follows, or a waiting high half would vanish
  // without its replacement character.
  void flush() {
    if (high_) appendUtf8(out_, 0xFFFD);
    high_ = 0;
  }

 private:
  std::string& out_;
  // Zero means that nothing is waiting, which is unambiguous because no surrogate is zero.
  char16_t high_ = 0;
};

std::string decodeUtf16(const Data& bytes, std::size_t start, bool littleEndian) {
  std::string out;
  Utf16Joiner joiner(out);
  // An odd byte at the end is ignored.
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    joiner.add(littleEndian ? char16_t(b0 | (b1 << 8)) : char16_t((b0 << 8) | b1));
  }
  joiner.flush();
  return out;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  StringsTable run() {
    StringsTable table;
    while (true) {
      if (!skipSpace()) return fail(table);
      if (pos_ >= s_.size()) break;
      std::string key, value;
      if (!readString(key)) return fail(table);
      if (!skipSpace()) return fail(table);
      // A key with no value stands for itself: "OK"; maps OK to OK.
      if (peek() == ';') {
        ++pos_;
        table.entries[key] = key;
        continue;
      }
      if (peek() != '=') return fail(table, "expected \"=\" after a key");
      ++pos_;
      if (!skipSpace()) return fail(table);
      if (!readString(value)) return fail(table);
      if (!skipSpace()) return fail(table);
      if (peek() != ';') return fail(table, "expected \";\" after a value");
      ++pos_;
      // A repeated key keeps its last value.
      table.entries[key] = std::move(value);
    }
    return table;
  }

 private:
  // Gives a zero character at the end of the text, so the checks for "=" and ";" fail there
  // without a separate test.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  StringsTable fail(StringsTable& t, const std::string& message = "") {
    if (!message.empty()) message_ = message;
    int line = 1;
    for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') ++line;
    }
    t.error = Error{"StringsTable", 1, "line " + std::to_string(line) + ": " + message_};
    return std::move(t);
  }

  // Skips blanks and comments; false on an unterminated comment.
  bool skipSpace() {
    while (pos_ < s_.size()) {
      unsigned char c = s_[pos_];
      if (std::isspace(c)) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        auto end = s_.find("*/", pos_ + 2);
        if (end == std::string::npos) {
          message_ = "unterminated comment";
          return false;
        }
        pos_ = end + 2;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        auto end = s_.find('\n', pos_);
        // A line comment may end with the text itself, unlike a block comment, which must be
        // closed.
        pos_ = end == std::string::npos ? s_.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  static bool isBareChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
  }

  bool readString(std::string& out) {
    if (peek() == '"') return readQuoted(out);
    std::size_t start = pos_;
    while (pos_ < s_.size() && isBareChar(s_[pos_])) ++pos_;
    if (pos_ == start) {
      message_ = "expected a quoted string";
      return false;
    }
    out = s_.substr(start, pos_ - start);
    return true;
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool readQuoted(std::string& out) {
    ++pos_;  // opening quote
    // The joiner and this function append to the same string, so the joiner is flushed before
    // other text is added. Otherwise the mark for a lone surrogate would land after the text that
    // follows it.
    Utf16Joiner joiner(out);
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') {
        joiner.flush();
        return true;
      }
      if (c != '\\') {
        joiner.flush();
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      if (e == 'U' || e == 'u') {
        int digits = 0;
        char16_t unit = 0;
        // Takes one to four digits; a fifth is ordinary text.
        while (digits < 4 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0) {
          unit = char16_t(unit * 16 + hexValue(s_[pos_++]));
          ++digits;
        }
        if (digits == 0) {
          message_ = "\\U without hexadecimal digits";
          return false;
        }
        // There is no flush here, so that two \U escapes in a row can form one surrogate pair.
        joiner.add(unit);
        continue;
      }
      joiner.flush();
      if (e >= '0' && e <= '7') {
        int v = e - '0';
        // Up to three octal digits name a code point, not a raw byte: \351 is 3 * 64 + 5 * 8 + 1 =
        // 233, written as the two bytes of U+00E9.
        for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i) {
          v = v * 8 + (s_[pos_++] - '0');
        }
        appendUtf8(out, char32_t(v));
        continue;
      }
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += e; break;  // \" \\ \' and any other character stand for themselves
      }
    }
    message_ = "unterminated string";
    return false;
  }

  // Just a reference, so the text must outlive the parser; parse keeps it in a local for that
  // reason.
  const std::string& s_;
  std::size_t pos_ = 0;
  std::string message_ = "malformed table";
};

}  // namespace

std::string StringsTable::decodeText(const Data& bytes) {
  // The cast matters where char is signed, since a byte such as 0xEF would then be negative and
  // match none of the marks.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return decodeUtf16(bytes, 2, true);
  if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return decodeUtf16(bytes, 2, false);
  // Without a mark, UTF-16 shows itself by a zero byte beside the first ASCII character.
  if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
    // For a first letter A, the bytes 41 00 mean little-endian and 00 41 big-endian. Text with
    // neither pattern is passed on unchanged.
    if (at(0) != 0 && at(1) == 0) return decodeUtf16(bytes, 0, true);
    if (at(0) == 0 && at(1) != 0) return decodeUtf16(bytes, 0, false);
  }
  return bytes;
}

StringsTable StringsTable::parse(const Data& bytes) {
  std::string text = decodeText(bytes);
  return Parser(text).run();
}

}  // namespace platform
