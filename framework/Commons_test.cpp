/*
 * Checks how Commons turns hex text into colours, with and without an alpha value. The first test
 * runs a table of texts through the opaque form, and the second covers the length limit of the
 * form with alpha.
 */
#include "framework/Commons.h"

#include <gtest/gtest.h>

using platform::Color;
using zv::Commons;

namespace {
// Builds the expected colour from byte values. Each channel passes through float first, so it
// carries single precision just as a float-based colour would.
Color bytes(int r, int g, int b, double a = 1) {
  auto c = [](int v) { return static_cast<double>(static_cast<float>(v / 255.0)); };
  return Color::rgba(c(r), c(g), c(b), a);
}
}  // namespace

TEST(Commons, ColorWithHexStringReadsAsThePlatformScanner) {
  struct Case {
    const char* text;
    Color expected;
  } cases[] = {
      {"FF0000", bytes(255, 0, 0)},
      {"0x00FF00", bytes(0, 255, 0)},
      {"  0X0000ff", bytes(0, 0, 255)},
      {"#FF0000", Color::black()},          // the number sign stops the reading at once
      {"80FF0000", bytes(255, 0, 0)},       // only the low 24 bits count
      {"1F4E79zz", bytes(0x1F, 0x4E, 0x79)},
      {"FFFFFFFFFF", bytes(255, 255, 255)}, // too big for 32 bits: all bits set
      {"0xZZZZ", Color::black()},
      {"FFFFF", bytes(0x0F, 0xFF, 0xFF)},
      {"FFF", Color::black()},
      {"FFFF", Color::black()},
      {"", Color::black()},
  };
  for (const auto& c : cases) EXPECT_EQ(Commons::colorWithHexString(c.text), c.expected) << c.text;
}

// Four characters give no colour here, where the opaque form gives black; five are enough for
// both.
TEST(Commons, ColorWithHexStringAndAlphaGivesNothingForShortTexts) {
  EXPECT_FALSE(Commons::colorWithHexString("FFFF", 0.5).has_value());
  EXPECT_FALSE(Commons::colorWithHexString("", 0.5).has_value());
  EXPECT_EQ(Commons::colorWithHexString("FFFFF", 0.5), bytes(0x0F, 0xFF, 0xFF, 0.5));
  EXPECT_EQ(Commons::colorWithHexString("0A1F33", 0.5), bytes(0x0A, 0x1F, 0x33, 0.5));
}
