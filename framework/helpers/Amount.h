// Amounts of money and rates that come from outside (catalogue prices, tax
// rates, fees): read exactly as plain decimals or not at all. A price of
// "1,000.00", "1e3", "nan" or "2.005" is not taken for some other amount;
// the caller decides what an unreadable one means (not for sale, no
// payment), never a guessed value.
#pragma once
#include <optional>
#include <string>

namespace zv {

struct Amount {
  // The largest amount anything here is priced at (9 999 999 999.99).
  static constexpr long long kMaxCents = 999999999999LL;

  // Whole cents of a plain decimal: digits, optionally a point and digits,
  // blanks around it allowed; digits past the second decimal must be zeros.
  // No sign, exponent, grouping or words; nullopt beyond kMaxCents.
  static std::optional<long long> cents(const std::string& text);
  // The same, only when above zero: what a thing can be sold for.
  static std::optional<long long> positiveCents(const std::string& text);
  // A percentage (0 to 100, up to four decimals) in millionths of the
  // amount: "8.25" is 82500.
  static std::optional<long long> percentMillionths(const std::string& text);
  // cents x millionths / 10^6, half a cent up.
  static long long ofRate(long long cents, long long millionths);
  // "8.80": two decimals, a minus sign when negative.
  static std::string text(long long cents);
};

}  // namespace zv
