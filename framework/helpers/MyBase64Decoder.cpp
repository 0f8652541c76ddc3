/*
 * Decodes base64 in one pass, collecting four six-bit symbols at a time and writing them out as
 * three bytes. The lookup table is built on first use and only read afterwards.
 */
#include "framework/helpers/MyBase64Decoder.h"

#include <array>
#include <cstdint>

namespace zv {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

const std::array<std::uint8_t, 256>& decodingTable() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t;
    t.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
  }();
  return table;
}

bool isSkipped(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '=';
}

}  // namespace

std::optional<platform::Data> MyBase64Decoder::dataWithBase64EncodedString(std::string_view text) {
  const auto& table = decodingTable();
  platform::Data out;
  // Three bytes per full group, plus up to two from a last group of two or three symbols.
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint8_t s[4];
  int n = 0;
  for (unsigned char c : text) {
    if (c >= 0x80) return std::nullopt;
    if (isSkipped(c)) continue;
    std::uint8_t v = table[c];
    if (v == kInvalid) return std::nullopt;
    s[n++] = v;
    if (n == 4) {
      // "QUJD" gives the symbols 16, 20, 9 and 3. They pack to 64 + 1 = 65, 64 + 2 = 66 and 64 + 3
      // = 67, which is "ABC".
      out += static_cast<char>((s[0] << 2) | (s[1] >> 4));
      out += static_cast<char>(((s[1] & 15) << 4) | (s[2] >> 2));
      out += static_cast<char>(((s[2] & 3) << 6) | s[3]);
      n = 0;
    }
  }
  // One leftover symbol holds six bits, too few for a byte. Two give one byte and three give two;
  // the spare low bits are dropped unchecked.
  if (n == 1) return std::nullopt;
  if (n >= 2) out += static_cast<char>((s[0] << 2) | (s[1] >> 4));
  if (n == 3) out += static_cast<char>(((s[1] & 15) << 4) | (s[2] >> 2));
  return out;
}

}  // namespace zv
