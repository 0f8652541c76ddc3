/*
 * Checks loading and applying against temporary JSON files and a map that stands in for the
 * environment, so results do not depend on the variables of the machine. The loading checks
 * compare fields and count warnings, while the applying checks look at the process-wide user
 * defaults, map view and social settings. That state outlives a test, so the tests that call apply
 * finish by applying the compiled defaults.
 */
#include "framework/settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <map>

#include "framework/content/ContentRequest.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/MapView.h"
#include "testing/TempDir.h"

using zv::BuildSettings;

namespace {
struct FakeEnvironment {
  std::map<std::string, std::string> values;
  // The function captures this and returns pointers into the map's strings, so the environment
  // must outlive it. Later changes to values are seen by a getter already handed out. An unknown
  // name gives nullptr, as the C getenv does.
  std::function<const char*(const char*)> getter() const {
    return [this](const char* name) -> const char* {
      auto it = values.find(name);
      return it == values.end() ? nullptr : it->second.c_str();
    };
  }
};
}  // namespace

// The fields cover each layer: the server comes from the file with its slash trimmed, the secure
// address from the defaults, and the app code from the environment over the file's "fromfile".
TEST(BuildSettings, FileOverridesDefaultsAndEnvironmentOverridesFile) {
  zvtest::TempDir dir;
  auto file = dir.path() / "settings.json";
  platform::files::writeAtomically(
      file, R"({"content_server": "http://files.example/", "app_code": "fromfile", "ca_file": "/etc/ca.pem"})");
  FakeEnvironment env{{{"ZV_SETTINGS_FILE", file.string()}, {"ZV_APP_CODE", "fromenv"}}};

  std::vector<std::string> warnings;
  BuildSettings s = BuildSettings::load(env.getter(), &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(s.contentServerURL, "http://files.example");
  EXPECT_EQ(s.contentServerSecureURL, BuildSettings::compiledDefaults().contentServerSecureURL);
  EXPECT_EQ(s.appCode, "fromenv");
  EXPECT_EQ(s.caFile, "/etc/ca.pem");
}

TEST(BuildSettings, UnreadableFileKeepsDefaultsWithAWarningThatQuotesNoValue) {
  zvtest::TempDir dir;
  auto file = dir.path() / "settings.json";
  // The closing brace is left out, so parsing fails as a whole. That gives exactly one warning,
  // with none for the numeric app_code.
  platform::files::writeAtomically(file, R"({"app_code": 12345, "content_server": "secret-host)");
  FakeEnvironment env{{{"ZV_SETTINGS_FILE", file.string()}}};
  std::vector<std::string> warnings;
  BuildSettings s = BuildSettings::load(env.getter(), &warnings);
  EXPECT_EQ(s.contentServerURL, BuildSettings::compiledDefaults().contentServerURL);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].find("secret-host"), std::string::npos);
}

TEST(BuildSettings, FallsBackToTheUsersConfigFolder) {
  FakeEnvironment env{{{"HOME", "/home/u"}}};
  EXPECT_EQ(BuildSettings::defaultSettingsFile(env.getter()), "/home/u/.config/zembravaru/settings.json");
  // HOME stays set, which shows that XDG_CONFIG_HOME is tried first.
  env.values["XDG_CONFIG_HOME"] = "/cfg";
  EXPECT_EQ(BuildSettings::defaultSettingsFile(env.getter()), "/cfg/zembravaru/settings.json");
}

TEST(BuildSettings, ApplyRegistersTheBuildsAppCodeAndTheScreensAddress) {
  BuildSettings s = BuildSettings::compiledDefaults();
  s.appCode = "demo";
  s.contentServerURL = "http://127.0.0.1:9";
  s.apply();
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("app_code"), "demo");
  EXPECT_EQ(zv::ContentRequest::address("tabs"), "http://127.0.0.1:9/iphone/tabs.php");
  // Needed before the next apply: an empty app code registers nothing, so "demo" would otherwise
  // still be there.
  platform::UserDefaults::resetStandard();
  BuildSettings::compiledDefaults().apply();
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("app_code"));
}

TEST(BuildSettings, TheMapTileAddressComesFromTheFileOrEnvironmentAndGivesMapsTheirTiles) {
  zvtest::TempDir dir;
  auto file = dir.path() / "settings.json";
  platform::files::writeAtomically(file, R"({"map_tiles": "https://tiles.example/{z}/{x}/{y}.png"})");
  FakeEnvironment env{{{"ZV_SETTINGS_FILE", file.string()}}};
  std::vector<std::string> warnings;
  BuildSettings s = BuildSettings::load(env.getter(), &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(s.mapTilesURL, "https://tiles.example/{z}/{x}/{y}.png");
  s.apply();
  EXPECT_TRUE(platform::MapView::defaultTileSource());

  // Only web addresses naming the tile are taken; anything else leaves the maps without tiles.
  for (const char* address : {"file:///srv/tiles/{z}/{x}/{y}.png", "http://tiles.example/{z}/{x}.png"}) {
    // The file still holds the good address, but the environment outranks it. The first address
    // fails on its scheme, the second because {y} is absent.
    env.values["ZV_MAP_TILES"] = address;
    warnings.clear();
    s = BuildSettings::load(env.getter(), &warnings);
    EXPECT_EQ(s.mapTilesURL, address);
    ASSERT_EQ(warnings.size(), 1u) << address;
    EXPECT_EQ(warnings[0].find("/srv"), std::string::npos) << "values are never quoted";
    s.apply();
    // The good source applied before the loop must be gone, not merely left unreplaced.
    EXPECT_FALSE(platform::MapView::defaultTileSource()) << address;
  }
  BuildSettings::compiledDefaults().apply();
  EXPECT_FALSE(platform::MapView::defaultTileSource()) << "no address, no tiles";
}

TEST(BuildSettings, TheSocialIdentifiersComeFromTheFileOrEnvironmentAndFillTheSocialSettings) {
  BuildSettings none = BuildSettings::compiledDefaults();
  EXPECT_TRUE(none.twitterConsumerKey.empty() && none.twitterConsumerSecret.empty() && none.facebookAppID.empty());

  zvtest::TempDir dir;
  auto file = dir.path() / "settings.json";
  platform::files::writeAtomically(
      file, R"({"twitter_key": "FileKey", "twitter_secret": "FileSecret", "facebook_app_id": "123456789012345"})");
  FakeEnvironment env{{{"ZV_SETTINGS_FILE", file.string()}, {"ZV_TWITTER_KEY", "EnvKey"}}};
  std::vector<std::string> warnings;
  BuildSettings s = BuildSettings::load(env.getter(), &warnings);
  EXPECT_TRUE(warnings.empty());
  s.apply();
  // A reference to the shared object, so the last check sees what none.apply() wrote.
  const auto& social = zv::SocialSettings::shared();
  EXPECT_EQ(social.twitterConsumerKey, "EnvKey");
  EXPECT_EQ(social.twitterConsumerSecret, "FileSecret");
  EXPECT_EQ(social.facebookAppID, "123456789012345");

  // Replaces the whole map, which drops ZV_TWITTER_KEY; the key therefore falls back to the file's
  // while the other two now come from the environment.
  env.values = {{"ZV_SETTINGS_FILE", file.string()},
                {"ZV_TWITTER_SECRET", "EnvSecret"},
                {"ZV_FACEBOOK_APP_ID", "543210987654321"}};
  s = BuildSettings::load(env.getter());
  EXPECT_EQ(s.twitterConsumerKey, "FileKey");
  EXPECT_EQ(s.twitterConsumerSecret, "EnvSecret");
  EXPECT_EQ(s.facebookAppID, "543210987654321");

  // The second record was never applied, so the shared object still holds "EnvKey" and
  // "FileSecret" here, and the empty identifiers must overwrite them.
  none.apply();
  EXPECT_TRUE(social.twitterConsumerKey.empty() && social.twitterConsumerSecret.empty() && social.facebookAppID.empty());
}
