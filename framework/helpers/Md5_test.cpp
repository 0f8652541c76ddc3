/*
 * Compares digests with known values and checks that a zero byte does not end the text.
 */
#include "framework/helpers/Md5.h"

#include <gtest/gtest.h>

TEST(Md5, UpperCaseDigestOfEveryByte) {
  struct Case {
    std::string text, digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
  };
  for (const auto& c : cases) EXPECT_EQ(zv::md5(c.text), c.digest) << c.text;
}

TEST(Md5, BytesAfterAnEmbeddedZeroCount) {
  // The explicit length keeps the zero and what follows; built from the literal alone, both
  // strings would be just "code".
  std::string a("code\0one", 8), b("code\0two", 8);
  EXPECT_NE(zv::md5(a), zv::md5(b));
  EXPECT_NE(zv::md5(a), zv::md5("code"));
}
