// MyBase64Decoder on any text: a decoded text gives exactly three bytes per
// four symbols (and one or two for a last group of two or three), and
// whatever base64Encode makes decodes back to the bytes it was made from.
#include <cstdint>

#include "framework/helpers/MyBase64Decoder.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Digest.h"

using zv::MyBase64Decoder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zvfuzz::text(data, size);

  if (auto decoded = MyBase64Decoder::dataWithBase64EncodedString(input)) {
    std::size_t symbols = 0;
    for (unsigned char c : input) symbols += c != '=' && c != ' ' && (c < '\t' || c > '\r');
    std::size_t expected = symbols / 4 * 3 + (symbols % 4 == 0 ? 0 : symbols % 4 - 1);
    ZV_FUZZ_CHECK(symbols % 4 != 1, "a lone last symbol was accepted");
    ZV_FUZZ_CHECK(decoded->size() == expected, "decoded length does not follow the symbol count");
  }

  const auto encoded = platform::base64Encode(input);
  const auto back = MyBase64Decoder::dataWithBase64EncodedString(encoded);
  ZV_FUZZ_CHECK(back && *back == input, encoded);
  return 0;
}
