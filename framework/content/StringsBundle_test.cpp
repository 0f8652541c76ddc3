/*
 * Checks the lookup before and after a strings bundle is written to the temporary folder and named
 * in the object store.
 */
#include "framework/content/StringsBundle.h"

#include <gtest/gtest.h>

#include "framework/store/ObjectStore.h"
#include "platform/foundation/AppFolders.h"

TEST(StringsBundle, DownloadedBundleTranslatesAndMissingKeysStayEnglish) {
  EXPECT_EQ(zv::localizedString("Tap here to retry"), "Tap here to retry");
  EXPECT_EQ(zv::localizedString(""), "");

  auto folder = platform::AppFolders::tmp() / "2026-01-0112:00:00+0000-fr.bundle";
  platform::files::writeAtomically(folder / "Localizable.strings",
                                   "/* texts */\n\"Tap here to retry\" = \"Touchez pour r\\u00e9essayer\";\n");
  // The file is written first; from here on localizedString finds the new path, as it reads the
  // store at each call.
  zv::ObjectStore::objectStore().setObject(folder.string(), zv::kMyBundlePath);

  EXPECT_NE(zv::localizedString("Tap here to retry"), "Tap here to retry");
  EXPECT_EQ(zv::localizedString("Loading..."), "Loading...");
}
