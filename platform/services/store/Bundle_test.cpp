/*
 * Checks how a bundle finds its strings, files and info values, using real files written into a
 * temporary folder. Tests write the files first, open the folder with bundleWithPath or
 * mainBundle, then look things up. That order matters: bundles live in a registry shared by the
 * whole process, and a strings table is kept as first read. The preferred languages and the
 * ZV_RESOURCES variable are process-wide too, so a test sets them before the lookup that depends
 * on them.
 */
#include "platform/services/store/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

class BundleTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
  // calling test.
  void write(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(files::writeAtomically(dir_.path() / rel, bytes));
  }
  zvtest::TempDir dir_;
};

TEST_F(BundleTest, LooksUpKeysAndFallsBackToValueThenKey) {
  write("Localizable.strings", "\"Cancel\" = \"Annuler\";");
  write("Other.strings", "\"Cancel\" = \"Abbrechen\";");
  auto b = Bundle::bundleWithPath(dir_.path());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->localizedString("Cancel"), "Annuler");
  EXPECT_EQ(b->localizedString("Cancel", "", "Other"), "Abbrechen");
  EXPECT_EQ(b->localizedString("Missing key"), "Missing key");
  EXPECT_EQ(b->localizedString("Missing key", "Default"), "Default");
  // With no such file the chain of tables is empty, so the lookup ends at the key.
  EXPECT_EQ(b->localizedString("Cancel", "", "NoSuchTable"), "Cancel");
  EXPECT_EQ(b->localizedString(""), "");
}

TEST_F(BundleTest, PrefersTheUsersLanguageFolder) {
  write("en.lproj/Localizable.strings", "\"Map\" = \"Street map\"; \"Only english\" = \"EN\";");
  write("fr.lproj/Localizable.strings", "\"Map\" = \"Carte\";");
  // The folders searched become the bundle's own, then fr-CA.lproj, fr.lproj, en.lproj and
  // Base.lproj; the repeated "en" is added once.
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr-CA", "en"}));
  auto b = Bundle::bundleWithPath(dir_.path());
  EXPECT_EQ(b->localizedString("Map"), "Carte");  // fr-CA falls back to fr
  // The French table lacks this key, so the lookup goes on to the next table in the chain instead
  // of falling back to the key.
  EXPECT_EQ(b->localizedString("Only english"), "EN");
  // Another language holds from the next lookup on.
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"en"}));
  // The chain remembers the languages it was built for; a different list rebuilds it, now without
  // fr.lproj.
  EXPECT_EQ(b->localizedString("Map"), "Street map");
}

TEST_F(BundleTest, BrokenTableIsLoggedAndKeepsItsGoodEntries) {
  // The second entry breaks off before its value, so parsing reports an error but still hands over
  // the first entry.
  write("Localizable.strings", "\"Good\" = \"Bon\";\n\"Bad\" = ");
  // The capture must be in place before the first lookup, since the table is parsed, and its error
  // logged, only then.
  LogCapture log;
  auto b = Bundle::bundleWithPath(dir_.path());
  EXPECT_EQ(b->localizedString("Good"), "Bon");
  EXPECT_EQ(b->localizedString("Bad"), "Bad");
  EXPECT_TRUE(log.contains("Localizable.strings"));
}

TEST_F(BundleTest, CachesTablesPerBundle) {
  write("Localizable.strings", "\"A\" = \"1\";");
  auto b = Bundle::bundleWithPath(dir_.path());
  EXPECT_EQ(b->localizedString("A"), "1");
  write("Localizable.strings", "\"A\" = \"2\";");
  // The first lookup already cached the table, so the rewritten file goes unnoticed.
  EXPECT_EQ(Bundle::bundleWithPath(dir_.path())->localizedString("A"), "1");
  EXPECT_EQ(Bundle::bundleWithPath(dir_.path()), b);
  EXPECT_EQ(Bundle::bundleWithPath(dir_.path() / "absent"), nullptr);
}

// Lookups answer a folder found once from memory; a path that was no
// folder yet (a bundle still to be installed there) is looked for again.
TEST_F(BundleTest, AFolderMadeAfterItWasAskedForIsFound) {
  const auto later = dir_.path() / "later.bundle";
  EXPECT_EQ(Bundle::bundleWithPath(later), nullptr);
  write("later.bundle/Localizable.strings", "\"A\" = \"1\";");
  auto b = Bundle::bundleWithPath(later);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->localizedString("A"), "1");
}

TEST_F(BundleTest, FindsResourcesByNameAndTypeInsideTheBundleOnly) {
  write("DefaultVideo.mp4", "video");
  write("en.lproj/Help.html", "<p>");
  Bundle::setMainBundlePath(dir_.path());
  auto main = Bundle::mainBundle();
  EXPECT_EQ(main->pathForResource("DefaultVideo", "mp4"), dir_.path() / "DefaultVideo.mp4");
  // Found through the "en" folder that is searched whatever the preferred languages are.
  EXPECT_EQ(main->pathForResource("Help", "html"), dir_.path() / "en.lproj/Help.html");
  EXPECT_FALSE(main->pathForResource("DefaultVideo-iPad", "mp4"));
  // This path leads out and back to a file that exists, yet any name containing ".." is refused
  // before the disk is asked.
  EXPECT_FALSE(main->pathForResource("../" + dir_.path().filename().string() + "/DefaultVideo", "mp4"));
  EXPECT_FALSE(main->pathForResource("en.lproj", ""));  // a folder is not a resource file
}

TEST_F(BundleTest, MainBundleComesFromTheEnvironmentWhenNoPathIsSet) {
  write("Localizable.strings", "\"Hello\" = \"Salut\";");
  ::setenv("ZV_RESOURCES", dir_.path().c_str(), 1);
  // The folder is settled on this first call and kept, so the variable can be unset right after.
  auto main = Bundle::mainBundle();
  ::unsetenv("ZV_RESOURCES");
  EXPECT_EQ(main->bundlePath(), dir_.path());
  EXPECT_EQ(main->localizedString("Hello"), "Salut");
}

TEST_F(BundleTest, AMissingResourcesFolderIsSaidOnTheLog) {
  ::setenv("ZV_RESOURCES", (dir_.path() / "absent").c_str(), 1);
  LogCapture log;
  // The variable's folder is taken as given, without trying the other places, so a bundle still
  // comes back and the warning names this path.
  auto main = Bundle::mainBundle();
  ::unsetenv("ZV_RESOURCES");
  EXPECT_FALSE(main->pathForResource("Default", "png"));
  EXPECT_TRUE(log.contains("resources cannot be found")) << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(log.contains((dir_.path() / "absent").string()));
}

TEST_F(BundleTest, InfoValuesComeFromInfoJsonOverDefaults) {
  write("Info.json", R"({"CFBundleVersion": "4.2", "Custom": 7})");
  auto b = Bundle::bundleWithPath(dir_.path());
  EXPECT_EQ(b->objectForInfoDictionaryKey("CFBundleVersion"), "4.2");
  EXPECT_EQ(b->objectForInfoDictionaryKey("CFBundleName"), "ZembraVaru");
  EXPECT_EQ(b->objectForInfoDictionaryKey("Custom"), 7);
  // Overrides are merged last, over Info.json and the built-in values, on each call, so the change
  // shows at once.
  b->setInfoValue("CFBundleName", "Demo");
  EXPECT_EQ(b->objectForInfoDictionaryKey("CFBundleName"), "Demo");
  EXPECT_TRUE(b->objectForInfoDictionaryKey("Absent").is_null());
}

}  // namespace
}  // namespace platform
