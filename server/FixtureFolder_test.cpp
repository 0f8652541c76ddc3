/*
 * Checks fixture choice, miss texts, decoding and path refusal against real files. Each test
 * writes its files into its own temporary folder, points a FixtureFolder at it and compares the
 * replies, so the tests share no state. The path rules are tried both directly, through
 * safeRelativePath, and through a whole reply.
 */
#include "server/FixtureFolder.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace zvserver {
namespace {

TEST(FixtureFolder, MostSpecificFittingVariantWins) {
  zvtest::TempDir dir;
  zvtest::writeFile(dir.path() / "items.json", "plain");
  zvtest::writeFile(dir.path() / "items@tab_id=12.json", "tab 12");
  zvtest::writeFile(dir.path() / "items@tab_id=12&id=3.json", "tab 12 item 3");
  zvtest::writeFile(dir.path() / "items@device=ipad.json", "ipad");
  // Shares only a prefix with "items"; the whole name before the @ must match, so no case may get
  // this body.
  zvtest::writeFile(dir.path() / "items_extra.json", "another resource");
  FixtureFolder folder(dir.path());

  struct Case {
    NameValues arguments;
    std::string body;
  } cases[] = {
      {{}, "plain"},
      {{{"tab_id", "12"}}, "tab 12"},
      {{{"id", "3"}, {"tab_id", "12"}}, "tab 12 item 3"},
      {{{"tab_id", "12"}, {"id", "4"}}, "tab 12"},
      {{{"tab_id", "13"}, {"id", "3"}}, "plain"},
      {{{"version", "4"}, {"device", "ipad"}}, "ipad"},
      // Equally specific variants: the file name first in order wins, every time.
      {{{"tab_id", "12"}, {"device", "ipad"}}, "ipad"},
      // A repeated argument fits a variant when any of its values does.
      {{{"tab_id", "11"}, {"tab_id", "12"}}, "tab 12"},
  };
  // The tie case sends both tab_id=12 and device=ipad, one stated argument per file;
  // "items@device=ipad.json" sorts before "items@tab_id=12.json" and is expected.
  for (const auto& c : cases) {
    Reply reply = folder.reply("items.php", c.arguments);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.body) << "for " << c.arguments.size() << " arguments";
  }
}

TEST(FixtureFolder, MissNamesTheArgumentsNoVariantAccepted) {
  zvtest::TempDir dir;
  zvtest::writeFile(dir.path() / "items@tab_id=12.json", "tab 12");
  zvtest::writeFile(dir.path() / "items@tab_id=13&device=iphone.json", "tab 13");
  FixtureFolder folder(dir.path(), "demo");

  // tab_id is stated by both files and matches neither, device is stated by one and not sent, and
  // version is sent but stated by no file. They should show up as the value, as (absent) and not
  // at all.
  Reply reply = folder.reply("items.php", {{"tab_id", "99"}, {"version", "4"}});
  EXPECT_EQ(reply.status, 404);
  EXPECT_NE(reply.body.find("demo/items"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find("tab_id=99"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find("device=(absent)"), std::string::npos) << reply.body;
  EXPECT_EQ(reply.body.find("version"), std::string::npos) << "no variant asked for version: " << reply.body;
  EXPECT_NE(reply.body.find("items@tab_id=12.json"), std::string::npos) << reply.body;

  Reply none = folder.reply("nothing.php", {});
  EXPECT_EQ(none.status, 404);
  EXPECT_NE(none.body.find("No fixture for demo/nothing"), std::string::npos) << none.body;
}

TEST(FixtureFolder, EncodedValuesAndContentTypes) {
  zvtest::TempDir dir;
  // The & inside the value must be written %26 in the file name, since a bare & would start a
  // second argument.
  zvtest::writeFile(dir.path() / "search@q=caf%C3%A9%20%26%20tea.xml", "<rss/>");
  zvtest::writeFile(dir.path() / "1" / "statuses" / "update.json", "{\"id\":1}");
  zvtest::writeFile(dir.path() / "page.html", "<p>{{base}}</p>");
  zvtest::writeFile(dir.path() / "picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
  FixtureFolder folder(dir.path());

  Reply xml = folder.reply("search", {{"q", "café & tea"}});
  EXPECT_EQ(xml.body, "<rss/>");
  EXPECT_EQ(xml.contentType, "text/xml; charset=utf-8");

  Reply nested = folder.reply("1/statuses/update.json", {});
  EXPECT_EQ(nested.body, "{\"id\":1}");
  EXPECT_EQ(nested.contentType, "application/json");
  EXPECT_TRUE(nested.isText);

  EXPECT_TRUE(folder.reply("page", {}).isText);
  Reply png = folder.reply("picture", {});
  EXPECT_EQ(png.contentType, "image/png");
  EXPECT_FALSE(png.isText);
}

TEST(FixtureFolder, RefusesPathsThatLeaveTheFolder) {
  struct Case {
    const char* path;
    bool accepted;
  } cases[] = {
      {"settings.php", true},   {"1/statuses/update.json", true}, {"../settings.php", false},
      {"a/../../b", false},     {".hidden", false},               {"a//b", false},
      {"/etc/passwd", false},   {"a\\b", false},                  {"name with space", false},
      {"x@tab_id=1", false},    {"", false},
  };
  // "/etc/passwd" falls to the empty part before its first slash, "a/../../b" to the leading dot
  // of "..", and "x@tab_id=1" to the @ and the =, which are not among the allowed characters.
  for (const auto& c : cases) {
    EXPECT_EQ(FixtureFolder::safeRelativePath(c.path).has_value(), c.accepted) << c.path;
  }
  zvtest::TempDir dir;
  // The refused file exists one level above the served folder, so a reply that followed ".." would
  // find something to send.
  zvtest::writeFile(dir.path() / "inner" / "x.json", "{}");
  zvtest::writeFile(dir.path() / "secret.json", "secret");
  Reply reply = FixtureFolder(dir.path() / "inner").reply("../secret.php", {});
  EXPECT_EQ(reply.status, 404);
  EXPECT_NE(reply.body, "secret");
}

}  // namespace
}  // namespace zvserver
