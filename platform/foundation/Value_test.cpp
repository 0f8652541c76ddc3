/*
 * Pins down the loose coercions of Value, the difference between a null and an absent key, and
 * what parseJson accepts. Tables of inputs run through loops whose SCOPED_TRACE names the failing
 * row. The parser tests check the returned optional, and where they go on to read the value they
 * assert it first, since dereferencing an empty optional is undefined. The depth test builds its
 * nested inputs through parseJson, so it also depends on the parser and its limit.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include "platform/foundation/JsonLimits.h"

#include <climits>

namespace platform {
namespace {

// One row holds the answers of all four coercions, because they may disagree on the same text. For
// "1e3" the integer scan stops at the e and gives 1, while the double reads the exponent and gives
// 1000. For "0.5" boolValue skips the zero, meets the point and answers false, although the double
// is not zero.
TEST(Value, Coercions) {
  struct Case {
    Value v;
    long long i;
    double d;
    bool b;
    std::string s;
  } cases[] = {
      {Value(), 0, 0, false, ""},
      {true, 1, 1, true, "1"},
      {false, 0, 0, false, "0"},
      {42, 42, 42, true, "42"},
      {-7, -7, -7, true, "-7"},
      {3.75, 3, 3.75, true, "3.75"},
      {0.0, 0, 0, false, "0"},
      {1e30, LLONG_MAX, 1e30, true, "1e+30"},
      {-1e30, LLONG_MIN, -1e30, true, "-1e+30"},
      {Value::parse("18446744073709551615"), LLONG_MAX, 18446744073709551615.0, true, "18446744073709551615"},
      {"12abc", 12, 12, true, "12abc"},
      {"  -5.5kg", -5, -5.5, true, "  -5.5kg"},
      {"+3", 3, 3, true, "+3"},
      {"007", 7, 7, true, "007"},
      {"0", 0, 0, false, "0"},
      {"0.5", 0, 0.5, false, "0.5"},
      {"1e3", 1, 1000, true, "1e3"},
      {"0x1A", 0, 0, false, "0x1A"},
      {"inf", 0, 0, false, "inf"},
      {"99999999999999999999", LLONG_MAX, 1e20, true, "99999999999999999999"},
      {"yes", 0, 0, true, "yes"},
      {"True", 0, 0, true, "True"},
      {"no", 0, 0, false, "no"},
      {"", 0, 0, false, ""},
      {Value::array({1}), 0, 0, false, ""},
      {Value::object(), 0, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.dump());
    EXPECT_EQ(intValue(c.v), c.i);
    EXPECT_DOUBLE_EQ(doubleValue(c.v), c.d);
    EXPECT_EQ(boolValue(c.v), c.b);
    EXPECT_EQ(stringValue(c.v), c.s);
  }
}

TEST(Value, NullAndAbsentStayApart) {
  Value obj = {{"present", nullptr}, {"name", "Ada"}, {"empty", ""}, {"count", "3"}};
  ASSERT_NE(find(obj, "present"), nullptr);
  EXPECT_TRUE(find(obj, "present")->is_null());
  EXPECT_EQ(find(obj, "absent"), nullptr);
  EXPECT_TRUE(has(obj, "present"));
  EXPECT_FALSE(has(obj, "absent"));
  EXPECT_EQ(find(Value::array({1}), "present"), nullptr);
  EXPECT_EQ(find(Value("text"), "present"), nullptr);

  EXPECT_EQ(intValue(obj, "count"), 3);
  // An absent key is coerced as a null Value, hence 0.
  EXPECT_EQ(intValue(obj, "absent"), 0);
  EXPECT_EQ(stringValue(obj, "name"), "Ada");
  EXPECT_TRUE(isNonEmptyString(obj, "name"));
  EXPECT_FALSE(isNonEmptyString(obj, "empty"));
  EXPECT_FALSE(isNonEmptyString(obj, "absent"));
  // The type is tested without coercion, so 5 fails here even though stringValue would give "5".
  EXPECT_FALSE(isNonEmptyString(Value(5)));
}

TEST(Value, ParseJsonNeverThrows) {
  for (const char* bad : {"", "{", "[1,", "{\"a\":}", "nul", "\"\xff\"", "{} trailing"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseJson(bad));
  }
  auto ok = parseJson(R"({"tabs":[{"tab_id":"7"}],"n":null})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(intValue((*ok)["tabs"][0], "tab_id"), 7);
  EXPECT_TRUE(has(*ok, "n"));
}

// The parser once stopped at a NUL and answered with what came before it.
TEST(Value, ParseJsonSeesEveryByteAndANulIsAnError) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL; a plain literal read as a C string would end
  // there.
  for (const std::string& text : {"{}\0{\"ignored\":1}"s, "[1]\0"s, "\0[1]"s, "[\"a\0b\"]"s, "{\"a\":1\0}"s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(parseJson(text));
  }
  // An escaped NUL inside a text is fine.
  auto escaped = parseJson(R"(["a\u0000b"])");
  ASSERT_TRUE(escaped);
  EXPECT_EQ((*escaped)[0].get<std::string>(), "a\0b"s);
}

TEST(Value, NestingDepthCountsLevelsOfTheDeepestBranch) {
  // Dereferences unchecked, so depth must lie between 1 and kMaxJsonDepth.
  auto nested = [](int depth) { return *parseJson(std::string(depth, '[') + std::string(depth, ']')); };
  EXPECT_EQ(nestingDepth(Value(3)), 0);
  EXPECT_EQ(nestingDepth(Value::object()), 1);
  // Outer object 1, array 2, inner object 3, then three arrays reach 6; the scalar 1 adds no
  // level.
  EXPECT_EQ(nestingDepth(Value{{"a", Value::array({1, Value{{"b", nested(3)}}})}}), 6);
  EXPECT_EQ(nestingDepth(nested(kMaxJsonDepth)), kMaxJsonDepth);
}

// A reply nested far deeper once overflowed the stack when a screen copied it.
TEST(Value, ParseJsonRefusesNestingDeeperThan512) {
  // Returns the text unparsed, because some rows must be refused.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    std::string text;
    bool parses;
  } cases[] = {
      {nested(512), true},
      {nested(513), false},
      {nested(200000), false},
      // Siblings do not add up; brackets inside texts are not nesting.
      {"[" + nested(400) + "," + nested(400) + "]", true},
      {R"(["\")" + std::string(1000, '[') + std::string(1000, '{') + R"("])", true},
  };
  // The sibling row peaks at 401, as the first 400 levels close before the second open. In the
  // last row the escaped quote keeps the string open, so its 2000 brackets are not counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(parseJson(c.text).has_value(), c.parses);
  }
}

}  // namespace
}  // namespace platform
