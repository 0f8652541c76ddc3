// Small text helpers shared by every layer. ASCII only: the texts they
// serve (schemes, hosts, header and setting names, file extensions) are
// ASCII by definition, and a locale must never change what they match.
#pragma once
#include <string>
#include <string_view>

namespace platform {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiLowercase(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = asciiLower(c);
  return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

}  // namespace platform
