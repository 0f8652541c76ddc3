#include "framework/helpers/MyBase64Decoder.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/Digest.h"

using zv::MyBase64Decoder;

TEST(MyBase64Decoder, DecodesByTheFeedRules) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"QUJD", "ABC"},
      {"QU JD\n", "ABC"},
      {"\tQ\rU\vJ\fD", "ABC"},
      {"QUI", "AB"},
      {"QQ==", "A"},
      {"QUJDREVG", "ABCDEF"},
      // "=" marks no end; it is skipped wherever it stands.
      {"QU=JD", "ABC"},
      {"QUJD=QUJD", "ABCABC"},
      {"", ""},
      {"  \n", ""},
      {"////", "\xFF\xFF\xFF"},
      // A last group of one symbol cannot make a byte.
      {"QUJDR", std::nullopt},
      {"Q", std::nullopt},
      // Only the standard alphabet: no URL-safe symbols, no other ASCII, no non-ASCII.
      {"QU-J", std::nullopt},
      {"QU_J", std::nullopt},
      {"QUJD.", std::nullopt},
      {std::string("QU\0JD", 5), std::nullopt},
      {"QUJD\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MyBase64Decoder::dataWithBase64EncodedString(c.text), c.bytes) << c.text;
}

TEST(MyBase64Decoder, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t cut : {256u, 255u, 254u}) {
    std::string part = bytes.substr(0, cut);
    EXPECT_EQ(MyBase64Decoder::dataWithBase64EncodedString(platform::base64Encode(part)), part) << cut;
  }
}
