#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Digest, Md5CoversEveryByteIncludingZeros) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog", true), "9E107D9D372BB6826BD81D3542A419D6");
  // A text that stopped at the zero would hash as "a".
  std::string withNul("a\0b", 3);
  EXPECT_EQ(md5Hex(withNul), "70350f6027bce3713f6b76473084309b");
  EXPECT_NE(md5Hex(withNul), md5Hex("a"));
}

TEST(Digest, Base64RoundTripsAndDecodesLeniently) {
  struct Case {
    std::string bytes;
    std::string encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe\0", 4), "AP/+AA=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(base64Encode(c.bytes), c.encoded);
    EXPECT_EQ(base64DecodeLenient(c.encoded), c.bytes);
  }

  struct Lenient {
    const char* text;
    const char* decoded;
  } lenient[] = {
      {"Zm9v\nYmFy", "foobar"},       // line breaks skipped
      {" Zm 9v\r\n", "foo"},          // spaces anywhere
      {"Zm8", "fo"},                  // padding optional
      {"Zg", "f"},
      {"Zm9v*YmFy", "foo"},           // stops at the first stray character
      {"Zm9v=YmFy", "foo"},           // and at padding
      {"Z", ""},                      // a lone sextet makes no byte
      {"-_-_", ""},                   // the URL-safe alphabet is not this one
  };
  for (const auto& c : lenient) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64DecodeLenient(c.text), c.decoded);
  }
}

}  // namespace
}  // namespace platform
