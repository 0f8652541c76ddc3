/*
 * Turns a list of recipients into one line of text and back; split() undoes join() for non-empty
 * items without separators or outer blanks.
 */
#include "platform/services/compose/RecipientText.h"

namespace platform::recipients {

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    auto b = current.find_first_not_of(" \t");
    auto e = current.find_last_not_of(" \t");
    // An entry of blanks alone has no first character to find and is skipped, so "a; ,b" gives a
    // and b.
    if (b != std::string::npos) out.push_back(current.substr(b, e - b + 1));
    current.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';')
      flush();
    else
      current += c;
  }
  // The last entry has no separator after it, so it is stored here.
  flush();
  return out;
}

}  // namespace platform::recipients
