/*
 * Pins down which texts are read as amounts or rates, and how results are rounded and printed.
 */
#include "framework/helpers/Amount.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(Amount, OnlyAPlainDecimalExactInCentsIsAnAmount) {
  struct Case {
    const char* text;
    std::optional<long long> cents;
  };
  // "007.5" reads as 75 with one decimal and is padded to 750. "9999999999.99" is exactly
  // kMaxCents, while "10000000000" passes the limit as whole digits and is refused when padded to
  // cents.
  const Case cases[] = {
      {"2.50", 250},          {" 3.10 ", 310},         {"25", 2500},         {"0", 0},
      {"19.9900", 1999},      {"007.5", 750},          {"9999999999.99", 999999999999LL},
      {"10000000000", std::nullopt},                   {"99999999999999999999999", std::nullopt},
      {"2.005", std::nullopt}, {"19.9999", std::nullopt}, {"0.001", std::nullopt}, {"1,000.00", std::nullopt},
      {"1e309", std::nullopt}, {"1e2", std::nullopt},   {"nan", std::nullopt}, {"inf", std::nullopt},
      {"abc", std::nullopt},  {"-5", std::nullopt},     {"+5", std::nullopt}, {"", std::nullopt},
      {".5", std::nullopt},   {"5.", std::nullopt},     {"3.10 USD", std::nullopt}, {"$3", std::nullopt},
      {"1 000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Amount::cents(c.text), c.cents) << '"' << c.text << '"';
  EXPECT_EQ(Amount::positiveCents("0.00"), std::nullopt);
  EXPECT_EQ(Amount::positiveCents("0.01"), 1);
}

TEST(Amount, RatesArePercentagesToFourPlacesAndRoundHalfACentUp) {
  EXPECT_EQ(Amount::percentMillionths("8.25"), 82500);
  EXPECT_EQ(Amount::percentMillionths("8.8750"), 88750);
  EXPECT_EQ(Amount::percentMillionths("100"), 1000000);
  // Read as 10001 with two decimals, then padded to 100010; the next padding step would pass
  // 1000000, so it is refused.
  EXPECT_EQ(Amount::percentMillionths("100.01"), std::nullopt);
  EXPECT_EQ(Amount::percentMillionths("8.12345"), std::nullopt);
  // 8.25 % of 40.00 is 3.30; of 89.00 7.3425, kept as 7.34; of 0.06 half a cent, 0.01.
  EXPECT_EQ(Amount::ofRate(4000, 82500), 330);
  EXPECT_EQ(Amount::ofRate(8900, 82500), 734);
  // 6 x 82500 is 495000, just under half a cent; adding 500000 gives 995000, which divides down to
  // 0.
  EXPECT_EQ(Amount::ofRate(6, 82500), 0);
  EXPECT_EQ(Amount::ofRate(10, 500000), 5);
  // Exactly half a cent: 500000 + 500000 divides to 1.
  EXPECT_EQ(Amount::ofRate(1, 500000), 1);
  EXPECT_EQ(Amount::text(880), "8.80");
  EXPECT_EQ(Amount::text(5), "0.05");
  EXPECT_EQ(Amount::text(-550), "-5.50");
}

}  // namespace
}  // namespace zv
