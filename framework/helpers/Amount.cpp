#include "framework/helpers/Amount.h"

#include <cctype>

namespace zv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The number of text in units of 10^-places, when it is a plain decimal
// with at most `places` significant decimals and no more than `limit`.
std::optional<long long> plainDecimal(const std::string& text, int places, long long limit) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  std::size_t i = begin;
  long long value = 0;
  bool whole = false;
  for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Leading zeros keep value small; anything past the limit is no amount.
    if (value > limit) return std::nullopt;
    whole = true;
  }
  if (!whole) return std::nullopt;
  int decimals = 0;
  if (i < end && text[i] == '.') {
    ++i;
    bool any = false;
    for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i, any = true) {
      if (decimals < places) {
        value = value * 10 + (text[i] - '0');
        ++decimals;
      } else if (text[i] != '0') {
        return std::nullopt;  // a fraction of the smallest unit: not exact
      }
    }
    if (!any) return std::nullopt;
  }
  if (i != end) return std::nullopt;
  for (; decimals < places; ++decimals) {
    if (value > limit / 10) return std::nullopt;
    value *= 10;
  }
  if (value > limit) return std::nullopt;
  return value;
}

}  // namespace

std::optional<long long> Amount::cents(const std::string& text) { return plainDecimal(text, 2, kMaxCents); }

std::optional<long long> Amount::positiveCents(const std::string& text) {
  auto value = cents(text);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::optional<long long> Amount::percentMillionths(const std::string& text) {
  return plainDecimal(text, 4, 1000000);
}

long long Amount::ofRate(long long cents, long long millionths) {
  // Both are bounded (cents by kMaxCents, the rate by 100 %), so the
  // product fits in 128 bits whatever the sign.
  __int128 product = static_cast<__int128>(cents) * millionths;
  const bool negative = product < 0;
  if (negative) product = -product;
  __int128 rounded = (product + 500000) / 1000000;
  return static_cast<long long>(negative ? -rounded : rounded);
}

std::string Amount::text(long long cents) {
  std::string sign = cents < 0 ? "-" : "";
  unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                           : static_cast<unsigned long long>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return sign + std::to_string(magnitude / 100) + "." + fraction;
}

}  // namespace zv
