/*
 * Checks URL parsing, validation, query splitting and the escaping helpers against literal
 * expected results. The larger sets are tables walked by one loop, with SCOPED_TRACE naming the
 * row that failed. Each encoder is a variation on the same input, so a table row shows side by
 * side where they differ, and decoding is run back over the encoded text. No test leaves state
 * behind for another.
 */
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Url, ParsesTheParts) {
  // A port the text doesn't give is 0, while effectivePort falls back on the scheme: 80 for plain
  // http, and still 0 for mailto and tel. Those two have no host, and all that follows their colon
  // is the path.
  struct Case {
    const char* text;
    const char* scheme;
    const char* user;
    const char* host;
    int port;
    int effectivePort;
    const char* path;
    const char* query;
    const char* fragment;
    const char* pathAndQuery;
  } cases[] = {
      {"http://example.com", "http", "", "example.com", 0, 80, "", "", "", "/"},
      {"HTTPS://Example.COM:8443/a/b%20c?x=1&y=2#top", "https", "", "example.com", 8443, 8443, "/a/b%20c",
       "x=1&y=2", "top", "/a/b%20c?x=1&y=2"},
      {"http://user:pw@host/p", "http", "user:pw", "host", 0, 80, "/p", "", "", "/p"},
      {"http://[::1]:8080/v6", "http", "", "[::1]", 8080, 8080, "/v6", "", "", "/v6"},
      {"http://h/?q", "http", "", "h", 0, 80, "/", "q", "", "/?q"},
      {"mailto:someone@example.com", "mailto", "", "", 0, 0, "someone@example.com", "", "", "someone@example.com"},
      {"tel:+15551234", "tel", "", "", 0, 0, "+15551234", "", "", "+15551234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto u = Url::parse(c.text);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, c.scheme);
    EXPECT_EQ(u->user, c.user);
    EXPECT_EQ(u->host, c.host);
    EXPECT_EQ(u->port, c.port);
    EXPECT_EQ(u->effectivePort(), c.effectivePort);
    EXPECT_EQ(u->path, c.path);
    EXPECT_EQ(u->query, c.query);
    EXPECT_EQ(u->fragment, c.fragment);
    EXPECT_EQ(u->pathAndQuery(), c.pathAndQuery);
    EXPECT_EQ(u->text, c.text);
  }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
  // The port 99999 is refused because ports end at 65535, and "80a" because it is not wholly
  // digits.
  for (const char* text : {"", "example.com/page", "/relative/path", "http://", "http:///nohost", "https:no-host",
                           "http://has space.com/", "http://x.com/a b", "http://x.com/\tp", "http://x.com/\x7f",
                           "http://x.com:99999/", "http://x.com:80a/", "1http://x.com", "://x.com"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(isValidUrl(text));
  }
  EXPECT_TRUE(isValidUrl("http://x.com/path?q=%41"));
}

TEST(Url, QueryItemsAreDecodedInOrder) {
  // The query must be split before it is decoded: "%2B%26" becomes "+&" within one value, where
  // decoding first would have made a new separator. The empty piece between "&&" gives no item.
  auto u = Url::parse("http://h/p?name=J%C3%B6rg+M&empty=&flag&&x=%2B%26");
  ASSERT_TRUE(u);
  std::vector<std::pair<std::string, std::string>> expected{
      {"name", "J\xC3\xB6rg M"}, {"empty", ""}, {"flag", ""}, {"x", "+&"}};
  EXPECT_EQ(u->queryItems(), expected);
}

TEST(Url, Encodings) {
  // The columns differ in what they spare: query escapes a space as %20, form as "+", and legal
  // keeps delimiters and well-formed escapes. So "50%25 off" keeps its %25 under legal but gets
  // %2525 under the other two.
  struct Case {
    std::string in;
    std::string query;
    std::string form;
    std::string legal;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b", "a+b", "a%20b"},
      {"J\xC3\xB6rg", "J%C3%B6rg", "J%C3%B6rg", "J%C3%B6rg"},
      {"x=1&y=2", "x%3D1%26y%3D2", "x%3D1%26y%3D2", "x=1&y=2"},
      {"http://h/a?b=c#d", "http%3A%2F%2Fh%2Fa%3Fb%3Dc%23d", "http%3A%2F%2Fh%2Fa%3Fb%3Dc%23d", "http://h/a?b=c#d"},
      {"50%25 off", "50%2525%20off", "50%2525+off", "50%25%20off"},
      {"100% <sure>", "100%25%20%3Csure%3E", "100%25+%3Csure%3E", "100%25%20%3Csure%3E"},
      {"%zz%4", "%25zz%254", "%25zz%254", "%25zz%254"},
      {"\"{|}\\^`", "%22%7B%7C%7D%5C%5E%60", "%22%7B%7C%7D%5C%5E%60", "%22%7B%7C%7D%5C%5E%60"},
      {std::string("nul\0!", 5), "nul%00%21", "nul%00%21", "nul%00!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(percentEncodeQueryComponent(c.in), c.query);
    EXPECT_EQ(formEncode(c.in), c.form);
    EXPECT_EQ(encodeIllegalCharacters(c.in), c.legal);
    // The legal column isn't decoded back, since it can't be undone: "50%25%20off" would give "50%
    // off", not the input.
    EXPECT_EQ(percentDecode(c.query), c.in);
    EXPECT_EQ(percentDecode(c.form, true), c.in);
  }
}

TEST(Url, DecodingLeavesBadEscapesAsWritten) {
  EXPECT_EQ(percentDecode("%4"), "%4");
  // A bad escape doesn't stop the scan, so the %41 after it still becomes "A".
  EXPECT_EQ(percentDecode("%G1%41"), "%G1A");
  EXPECT_EQ(percentDecode("a+b"), "a+b");
  EXPECT_EQ(percentDecode("a+b", true), "a b");
  EXPECT_EQ(percentDecode("%e2%82%ac"), "\xE2\x82\xAC");
}

TEST(Url, BuildQueryEncodesNamesAndValues) {
  EXPECT_EQ(buildQuery({{"app code", "A&B"}, {"q", "caf\xC3\xA9"}, {"empty", ""}}),
            "app%20code=A%26B&q=caf%C3%A9&empty=");
  EXPECT_EQ(buildQuery({}), "");
}

}  // namespace
}  // namespace platform
