/*
 * Drives ContentRouter without a network: the tests build requests by hand, pass them to route()
 * and check the status, type and body that come back. Some run on the folder from
 * defaultFixturesDir() and so check those files as well as the code, while others write a small
 * tree into a temporary folder first. Bundles are compared after unpacking, not as archive bytes.
 * ASSERT is used where the lines after it would read a bad reply, EXPECT where the test can go on.
 */
#include "server/ContentRouter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/foundation/Value.h"
#include "platform/foundation/Zip.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvserver {
namespace {
namespace fs = std::filesystem;

// Query and form are separate parameters, so a case can send the same argument either way and
// expect the same answer.
RecordedRequest request(std::string method, std::string path, NameValues query = {}, NameValues form = {}) {
  RecordedRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.query = std::move(query);
  r.form = std::move(form);
  return r;
}

// "yyyy-MM-dd HH:mm:ss", the date form of tab descriptors and rows.
bool isTimestamp(const std::string& text) {
  // A 'd' stands for one digit and the other characters for themselves. Ranges aren't checked, so
  // "0000-99-99 00:00:00" passes, while a one-digit month fails on the length.
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// File path -> bytes, unpacked the way the app unpacks a bundle.
std::map<std::string, std::string> unzipEntries(const std::string& zip) {
  zvtest::TempDir scratch;
  std::map<std::string, std::string> entries;
  platform::UnzipResult result = platform::unzipData(zip, scratch.path() / "out");
  // gtest evaluates the streamed part only when the check fails, so message isn't read from an
  // error that isn't there.
  EXPECT_FALSE(result.error) << result.error->message;
  // Reads the bytes into memory, so callers compare contents and need no path into the scratch
  // folder, which is local to this call.
  for (const auto& file : result.files) entries[file] = readFile(scratch.path() / "out" / file);
  return entries;
}

// Covers the ways appReply() finds or refuses a business: a code in the query, in the form,
// missing, or "(null)" for the default one. "../demo" fails on its characters and "nobody" for
// want of a folder. "strings" is a plain name that has a folder, and is refused because it is
// reserved.
TEST(ContentRouter, AppCodeSelectsTheBusinessFolder) {
  ContentRouter router(defaultFixturesDir());
  struct Case {
    RecordedRequest request;
    int status;
    std::string expected;  // AppName, or a piece of the 404 text
  } cases[] = {
      {request("GET", "/iphone/settings.php", {{"app_code", "demo"}, {"version", "4"}}), 200, "Harbour Café"},
      {request("GET", "/iphone/settings.php", {{"app_code", "second"}, {"version", "4"}}), 200, "Second Street Books"},
      {request("POST", "/iphone/settings.php", {}, {{"app_code", "second"}}), 200, "Second Street Books"},
      {request("GET", "/iphone/settings.php", {{"version", "4"}}), 404, "no app_code"},
      {request("GET", "/iphone/settings.php", {{"app_code", "(null)"}, {"version", "4"}}), 200, "ZembraVaru"},
      {request("GET", "/iphone/settings.php", {{"app_code", "null"}}), 404, "Unknown app code"},
      {request("GET", "/iphone/settings.php", {{"app_code", "nobody"}}), 404, "Unknown app code"},
      {request("GET", "/iphone/settings.php", {{"app_code", "../demo"}}), 404, "Unknown app code"},
      {request("GET", "/iphone/Localizable.php", {{"app_code", "strings"}}), 404, "Unknown app code"},
  };
  for (const auto& c : cases) {
    Reply reply = router.route(c.request);
    ASSERT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 200) {
      auto settings = platform::parseJson(reply.body);
      // The settings come as an array, so the shape is checked before its first element is read.
      ASSERT_TRUE(settings && settings->is_array());
      EXPECT_EQ(platform::stringValue((*settings)[0], "AppName"), c.expected);
      EXPECT_EQ(reply.contentType, "application/json");
    } else {
      EXPECT_NE(reply.body.find(c.expected), std::string::npos) << reply.body;
    }
  }
}

// The form has no app_code, so a 200 shows that appCodeOf() fell back to appCode.
TEST(ContentRouter, PushTokenPostNamesItsBusinessAsAppCode) {
  ContentRouter router(defaultFixturesDir());
  Reply reply = router.route(request("POST", "/iphone/apns.php", {}, {{"devToken", "<ab12 cd34>"}, {"appCode", "demo"}}));
  EXPECT_EQ(reply.status, 200) << reply.body;
}

// Unpacks each bundle and expects one file, in a top folder named after the language, with the
// same bytes as the fixture.
TEST(ContentRouter, StringsBundleUnpacksToTheLanguageBundleFolder) {
  ContentRouter router(defaultFixturesDir());
  for (std::string language : {"en", "fr"}) {
    Reply reply = router.route(request("GET", "/iphone/strings/" + language + ".bundle.zip"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, "application/zip");
    EXPECT_GT(reply.body.size(), 100u) << "the app takes a reply under 101 bytes for no bundle";
    auto entries = unzipEntries(reply.body);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, language + ".bundle/Localizable.strings");
    EXPECT_EQ(entries.begin()->second,
              readFile(defaultFixturesDir() / "strings" / language / "Localizable.strings"));
  }
  // An unknown language gets a reply too short to be taken for a bundle.
  for (std::string language : {"xx", "../demo", ""}) {
    // All three paths match the bundle route and are refused inside stringsBundle(): "xx" has no
    // folder, "../demo" isn't a plain name, and the last leaves an empty language.
    Reply reply = router.route(request("GET", "/iphone/strings/" + language + ".bundle.zip"));
    EXPECT_EQ(reply.status, 404) << language;
    EXPECT_LT(reply.body.size(), 101u) << language;
  }
}

TEST(ContentRouter, StringsBundleKeepsNestedFilesAndTheirBytes) {
  zvtest::TempDir fixtures;
  // The length is given because the data starts with a NUL, where the constructor without a length
  // would stop. Four odd bytes, a blank and four letters make 9.
  std::string binary("\x00\x01\xff\xfe text", 9);
  zvtest::writeFile(fixtures.path() / "strings" / "pt-PT" / "Localizable.strings", "\"Home\" = \"Início\";\n");
  zvtest::writeFile(fixtures.path() / "strings" / "pt-PT" / "pt-PT.lproj" / "Other.strings", binary);
  ContentRouter router(fixtures.path());
  auto entries = unzipEntries(router.route(request("GET", "/iphone/strings/pt-PT.bundle.zip")).body);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries["pt-PT.bundle/Localizable.strings"], "\"Home\" = \"Início\";\n");
  EXPECT_EQ(entries["pt-PT.bundle/pt-PT.lproj/Other.strings"], binary);
}

// The router keeps the last archive it made; what it serves must still
// follow the fixture files when a test rewrites them between requests.
TEST(ContentRouter, StringsBundleFollowsFixtureChangesBetweenRequests) {
  zvtest::TempDir fixtures;
  const fs::path folder = fixtures.path() / "strings" / "de";
  ContentRouter router(fixtures.path());
  // Uses the one router each time; a new router would hold no kept archive, and the test would
  // show nothing.
  auto served = [&] { return unzipEntries(router.route(request("GET", "/iphone/strings/de.bundle.zip")).body); };
  using Entries = std::map<std::string, std::string>;

  zvtest::writeFile(folder / "Localizable.strings", "\"Home\" = \"Start\";\n");
  EXPECT_EQ(served(), (Entries{{"de.bundle/Localizable.strings", "\"Home\" = \"Start\";\n"}}));
  // Same size, other bytes.
  zvtest::writeFile(folder / "Localizable.strings", "\"Home\" = \"Heim!\";\n");
  // "Start" and "Heim!" are both 5 bytes long, so a check of names and sizes alone would serve the
  // old archive here.
  EXPECT_EQ(served(), (Entries{{"de.bundle/Localizable.strings", "\"Home\" = \"Heim!\";\n"}}));
  zvtest::writeFile(folder / "More.strings", "\"More\" = \"Mehr\";\n");
  EXPECT_EQ(served(), (Entries{{"de.bundle/Localizable.strings", "\"Home\" = \"Heim!\";\n"},
                               {"de.bundle/More.strings", "\"More\" = \"Mehr\";\n"}}));
  fs::remove(folder / "Localizable.strings");
  EXPECT_EQ(served(), (Entries{{"de.bundle/More.strings", "\"More\" = \"Mehr\";\n"}}));
  fs::remove_all(folder);
  // The folder is looked for before the kept archive, so a zip made earlier isn't served once its
  // folder is gone.
  EXPECT_EQ(router.route(request("GET", "/iphone/strings/de.bundle.zip")).status, 404);
}

TEST(ContentRouter, StaticFilesServeImagesAndPagesOnly) {
  ContentRouter router(defaultFixturesDir());
  Reply icon = router.route(request("GET", "/uploads/tab_icons/icon_mail.png"));
  ASSERT_EQ(icon.status, 200);
  EXPECT_EQ(icon.contentType, "image/png");
  // These are the 8 bytes that open a PNG file. They contain a carriage return and line feeds,
  // which a read in text mode may alter on some platforms.
  EXPECT_EQ(icon.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(icon.isText);

  Reply page = router.route(request("GET", "/pages/about.html"));
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.isText);

  // Static lookups begin inside the static folder, so "/demo/settings.json" doesn't reach the
  // business of that name. The last path names a folder, and only regular files are served.
  for (const char* path : {"/", "/../demo/settings.json", "/uploads/../../CMakeLists.txt", "/demo/settings.json",
                           "/uploads/tab_icons"}) {
    EXPECT_EQ(router.route(request("GET", path)).status, 404) << path;
  }
  // The same page answers a GET above; a POST passes by the static branch and gets the closing
  // 404.
  EXPECT_EQ(router.route(request("POST", "/pages/about.html")).status, 404);
}

// Mounts the shorter prefix first and writes the two in different styles, so the cases rely on
// mount() both normalising and sorting. "/graph" alone asks for the empty name and gets
// index.json. The fields argument picks "me@fields=name.json" whether it comes by query or by
// form.
TEST(ContentRouter, MountedPrefixAnswersFromItsOwnFolder) {
  zvtest::TempDir graph, graphV2;
  zvtest::writeFile(graph.path() / "me.json", "{\"id\":\"1\"}");
  zvtest::writeFile(graph.path() / "me@fields=name.json", "{\"name\":\"Ann\"}");
  zvtest::writeFile(graph.path() / "index.json", "{\"root\":true}");
  zvtest::writeFile(graphV2.path() / "me.json", "{\"version\":2}");
  ContentRouter router(defaultFixturesDir());
  router.mount("/graph/", graph.path());
  router.mount("graph/v2", graphV2.path());

  struct Case {
    RecordedRequest request;
    int status;
    std::string body;
  } cases[] = {
      {request("GET", "/graph/me"), 200, "{\"id\":\"1\"}"},
      {request("GET", "/graph/me", {{"fields", "name"}}), 200, "{\"name\":\"Ann\"}"},
      {request("POST", "/graph/me", {}, {{"fields", "name"}}), 200, "{\"name\":\"Ann\"}"},
      {request("GET", "/graph"), 200, "{\"root\":true}"},
      {request("GET", "/graph/v2/me"), 200, "{\"version\":2}"},
      {request("GET", "/graphite/me"), 404, ""},
      {request("GET", "/graph/nobody"), 404, ""},
  };
  for (const auto& c : cases) {
    Reply reply = router.route(c.request);
    EXPECT_EQ(reply.status, c.status) << c.request.path << ": " << reply.body;
    // The 404 cases leave body empty, as the wording of a refusal isn't under test here.
    if (c.status == 200) {
      EXPECT_EQ(reply.body, c.body) << c.request.path;
    }
  }
}

// The demo grows with every tab type; this keeps its fixtures loadable.
TEST(ContentRouter, DemoBusinessesAreWellFormed) {
  const fs::path root = defaultFixturesDir();
  // Takes in the whole root, shared folders as well as businesses, and names the file that fails
  // to parse.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".json") {
      EXPECT_TRUE(platform::parseJson(readFile(entry.path())).has_value()) << entry.path();
    }
  }
  ContentRouter router(root);
  for (std::string code : {"demo", "second"}) {
    auto settings = platform::parseJson(readFile(root / code / "settings.json"));
    ASSERT_TRUE(settings && settings->is_array() && !settings->empty() && (*settings)[0].is_object()) << code;
    // An app code selects a folder by name, so the code written in the settings has to equal that
    // name.
    EXPECT_EQ(platform::stringValue((*settings)[0], "appCode"), code);

    auto tabs = platform::parseJson(readFile(root / code / "tabs.json"));
    ASSERT_TRUE(tabs && tabs->is_array() && !tabs->empty()) << code;
    for (const auto& tab : *tabs) {
      EXPECT_TRUE(platform::isNonEmptyString(tab, "ViewController")) << tab.dump();
      EXPECT_TRUE(platform::isNonEmptyString(tab, "TabLabel")) << tab.dump();
      EXPECT_GT(platform::intValue(tab, "tab_id"), 0) << tab.dump();
      EXPECT_TRUE(isTimestamp(platform::stringValue(tab, "LastUpdated"))) << tab.dump();
      // Asks the router for the icon and not the disk, so the image name must also work as a path
      // under the static folder.
      std::string icon = "/uploads/tab_icons/" + platform::stringValue(tab, "TabImage");
      EXPECT_EQ(router.route(request("GET", icon)).status, 200) << icon;
      // The row checks below are for this kind of tab; the others are done at this point.
      if (platform::stringValue(tab, "ViewController") != "MessagesViewController") continue;
      // Goes through route() with the tab's own id, so a messages tab needs a fixture that answers
      // for it with at least one row.
      Reply messages = router.route(request(
          "GET", "/iphone/messages.php",
          {{"app_code", code}, {"device", "iphone"}, {"tab_id", std::to_string(platform::intValue(tab, "tab_id"))}}));
      ASSERT_EQ(messages.status, 200) << messages.body;
      auto rows = platform::parseJson(messages.body);
      ASSERT_TRUE(rows && rows->is_array() && !rows->empty());
      for (const auto& row : *rows) {
        EXPECT_TRUE(platform::isNonEmptyString(row, "title")) << row.dump();
        EXPECT_TRUE(isTimestamp(platform::stringValue(row, "date"))) << row.dump();
      }
    }
  }
}

}  // namespace
}  // namespace zvserver
