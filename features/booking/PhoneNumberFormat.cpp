/*
 * Reduces phone text to its digits and, after each edit, lays the dashes out again from those
 * digits alone.
 */
#include "features/booking/PhoneNumberFormat.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

std::string phoneDigitsOf(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

}  // namespace

std::string PhoneNumberFormat::formatNumber(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '(' && c != ')' && c != ' ' && c != '-' && c != '+') digits += c;
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

std::optional<std::string> PhoneNumberFormat::edit(const std::string& old, platform::TextRange range,
                                                   const std::string& replacement) {
  // Clamped to old, because substr throws when its start lies past the end.
  std::size_t start = std::min(range.location, old.size());
  std::size_t length = std::min(range.length, old.size() - start);
  bool deleting = length > 0;
  std::string before = phoneDigitsOf(old);
  std::string added = phoneDigitsOf(replacement);
  // Replacing a selection is let through here and cut to ten digits below.
  if (before.size() >= 10 && !deleting && !added.empty()) return std::nullopt;
  std::string changed = old.substr(0, start) + replacement + old.substr(start + length);
  std::string digits = phoneDigitsOf(changed).substr(0, 10);
  std::string text = digits.substr(0, std::min<std::size_t>(3, digits.size()));
  // Typing a third digit gives "555-" at once. Deleting from "555-" must give "555", or the dash
  // would return and backspace would never get past it.
  if (digits.size() > 3 || (digits.size() == 3 && !deleting)) text += '-';
  if (digits.size() > 3) text += digits.substr(3, 3);
  if (digits.size() > 6 || (digits.size() == 6 && !deleting)) text += '-';
  if (digits.size() > 6) text += digits.substr(6);
  return text;
}

}  // namespace zv
