// Colours from any hex text: the plain form is opaque with components in
// [0, 1]; the form with an alpha answers nothing where the plain form gives
// black for a short text, and otherwise the same colour carrying the alpha.
// Lengths count UTF-16 units, so "four characters or fewer" is checked on
// ASCII texts only.
#include <cstdint>
#include <string>

#include "framework/helpers/Commons.h"
#include "fuzz/FuzzEnvironment.h"

using zv::Commons;

namespace {

bool inUnitRange(double v) { return v >= 0 && v <= 1; }

bool isAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const double alpha = data[0] / 255.0;
  const std::string hex(zvfuzz::text(data + 1, size - 1));

  const platform::Color colour = Commons::colorWithHexString(hex);
  ZV_FUZZ_CHECK(inUnitRange(colour.r) && inUnitRange(colour.g) && inUnitRange(colour.b), hex);
  ZV_FUZZ_CHECK(colour.a == 1, hex);

  const auto withAlpha = Commons::colorWithHexString(hex, alpha);
  if (withAlpha) {
    ZV_FUZZ_CHECK(*withAlpha == colour.withAlpha(alpha), hex);
  } else {
    ZV_FUZZ_CHECK(colour == platform::Color::black(), hex);
  }
  if (isAscii(hex)) {
    ZV_FUZZ_CHECK(withAlpha.has_value() == (hex.size() >= 5), hex);
    if (hex.size() <= 4) ZV_FUZZ_CHECK(colour == platform::Color::black(), hex);
  }
  return 0;
}
