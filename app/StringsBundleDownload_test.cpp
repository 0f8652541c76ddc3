/*
 * Runs the strings bundle download against a local HTTP server and checks the outcome, the stored
 * bundle path and the files left on disk. Constructing a BundleServer points the build settings at
 * it; a test then sets the reply and the language and calls run(), which blocks until the download
 * is settled. The archive is written on the background file queue, so tests that look for it call
 * waitForLaterWrites() first. Expected folder names count on a fixed clock.
 */
#include "app/StringsBundleDownload.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/settings/BuildSettings.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Zip.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

using Outcome = StringsBundleDownload::Outcome;
namespace files = platform::files;

// Answers every GET with the reply set last, counting requests; a held
// reply waits until the server goes.
class BundleServer {
 public:
  BundleServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      ++requests_;
      lastPath_ = request.path;
      // Waiting gives up the mutex, so the test thread can still read the counters and the
      // destructor can set stopping_.
      if (hold_) released_.wait(lock, [&] { return stopping_; });
      response.status = status_;
      response.set_content(body_, "application/zip");
    });
    // One request per connection, so no idle connection is left open for stop() to wait on.
    server_.set_keep_alive_max_count(1);
    // The system picks a free port, and binding before the thread starts means port_ is known when
    // the settings are written below.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
    BuildSettings settings = BuildSettings::current();
    settings.contentServerSecureURL = "http://127.0.0.1:" + std::to_string(port_);
    BuildSettings::setCurrent(settings);
  }
  // The order matters: a held handler has to be released before the server is stopped and its
  // thread joined, or the join would wait for a handler that never returns. The flag is set under
  // the mutex so the waiting handler cannot miss the wake-up.
  ~BundleServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  void reply(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string lastPath() {
    std::lock_guard lock(mutex_);
    return lastPath_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  std::string body_;
  std::string lastPath_;
  int status_ = 200;
  int requests_ = 0;
  bool hold_ = false;
  bool stopping_ = false;
};

// The zip headers alone carry even a tiny table past run()'s 101-byte minimum: for fr.bundle, 30 +
// 29 for the local header and name, 46 + 29 in the directory and 22 at the end make 156.
std::string bundleZip(const std::string& folder, const std::string& strings) {
  return platform::makeZip({{folder + "/Localizable.strings", strings}});
}

// "Messages" is left out on purpose: the install test uses it to see what a text without a
// translation becomes.
const char* const kFrench = "/* French */\n\"Offers\" = \"Offres\";\n\"More\" = \"Plus\";\n";

void setLanguage(const std::string& code) {
  platform::UserDefaults::standard().setObject("AppleLanguages", platform::Value::array({code}));
}

std::string bundlePath() { return ObjectStore::objectStore().get<std::string>(kMyBundlePath); }

TEST(StringsBundleDownload, InstallsTheBundleOfTheFirstPreferredLanguage) {
  BundleServer server;
  server.reply(bundleZip("fr.bundle", kFrench));
  setLanguage("fr");
  // An earlier path is stored first, so the check below proves that it was replaced and not merely
  // set.
  ObjectStore::objectStore().setObject(std::string("/app/resources"), kMyBundlePath);

  EXPECT_EQ(StringsBundleDownload::run(), Outcome::Installed);
  EXPECT_EQ(server.lastPath(), "/iphone/strings/fr.bundle.zip");
  EXPECT_EQ(bundlePath(), (platform::AppFolders::tmp() / "2026-01-0112:00:00+0000-fr.bundle").string());
  files::waitForLaterWrites();  // the archive is kept on the background file queue
  EXPECT_TRUE(files::exists(platform::AppFolders::tmp() / "fr.bundle.zip"));
  EXPECT_EQ(localizedString("Offers"), "Offres");
  // A key the table does not hold comes back as itself.
  EXPECT_EQ(localizedString("Messages"), "Messages");
}

TEST(StringsBundleDownload, OnlyLettersDigitsHyphensAndUnderscoresMakeALanguageCode) {
  struct Case {
    const char* code;
    bool accepted;
  } cases[] = {
      {"en", true},       {"pt-PT", true},     {"zh_Hans", true},  {"", false},
      {"../etc", false},  {"en/US", false},    {"fr%2F", false},   {"fr.bundle", false},
      {"é", false},       {"en us", false},    {"/tmp", false},    {"..", false},
  };
  // The check works byte by byte, so "é" fails on its UTF-8 bytes, and "fr.bundle" fails on the
  // dot alone.
  for (const auto& c : cases) EXPECT_EQ(StringsBundleDownload::isAcceptableLanguageCode(c.code), c.accepted) << c.code;

  BundleServer server;
  server.reply(bundleZip("x.bundle", kFrench));
  // The marker file shows that a refused code returns before run() empties the temporary folder.
  files::writeAtomically(platform::AppFolders::tmp() / "kept", "x");
  setLanguage("../../Documents/x");
  EXPECT_EQ(StringsBundleDownload::run(), Outcome::BadLanguage);
  EXPECT_EQ(server.requests(), 0);
  EXPECT_TRUE(files::exists(platform::AppFolders::tmp() / "kept"));
}

TEST(StringsBundleDownload, NoPreferredLanguageMeansNoDownload) {
  BundleServer server;
  // The list is emptied in the device profile, so run() sees no first language at all, which is a
  // different outcome from an unusable code.
  auto profile = platform::Device::profile();
  profile.preferredLanguages.clear();
  platform::Device::setProfile(profile);
  EXPECT_EQ(StringsBundleDownload::run(), Outcome::NoLanguage);
  EXPECT_EQ(server.requests(), 0);
}

// Each row changes one thing about the reply. archiveWritten is true where the reply passed the
// status and size checks, because run() queues the archive's write before it looks at the
// unpacking error. Hence 100 bytes leave no file, while 101 bytes of rubbish leave one and end as
// Unusable.
TEST(StringsBundleDownload, RepliesThatAreNoBundleKeepTheAppsTexts) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    Outcome outcome;
    bool archiveWritten;
  } cases[] = {
      {"100 bytes", std::string(100, 'x'), 200, Outcome::NoBundle, false},
      {"empty", "", 200, Outcome::NoBundle, false},
      {"101 bytes, not a zip", std::string(101, 'x'), 200, Outcome::Unusable, true},
      {"error page", std::string(500, 'x'), 404, Outcome::NoBundle, false},
      {"zip without the language folder", bundleZip("de.bundle", kFrench), 200, Outcome::Unusable, true},
      {"zip leaving the folder", platform::makeZip({{"../escaped.strings", std::string(200, 'x')}}), 200,
       Outcome::Unusable, true},
      {"zip with an absolute path", platform::makeZip({{"/tmp/zv-absolute.strings", std::string(200, 'x')}}), 200,
       Outcome::Unusable, true},
      {"zip too large", platform::makeZip({{"en.bundle/Localizable.strings",
                                            std::string(StringsBundleDownload::kMaxUnpackedBytes + 1, ' ')}}),
       200, Outcome::Unusable, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BundleServer server;
    server.reply(c.body, c.status);
    setLanguage("en");
    ObjectStore::objectStore().setObject(std::string("/app/resources"), kMyBundlePath);
    EXPECT_EQ(StringsBundleDownload::run(), c.outcome);
    EXPECT_EQ(bundlePath(), "/app/resources");
    // The archive and an emptied staging folder's removal go on the background file queue.
    files::waitForLaterWrites();
    // An archive from the previous row cannot satisfy this check, since run() empties the
    // temporary folder before it uses any reply, even one that turns out to be no bundle.
    EXPECT_EQ(files::exists(platform::AppFolders::tmp() / "en.bundle.zip"), c.archiveWritten);
    // The "../" entry would land in one of these places if its path were followed out of the
    // unpacking folder.
    EXPECT_FALSE(files::exists(platform::AppFolders::root() / "escaped.strings"));
    EXPECT_FALSE(files::exists(platform::AppFolders::root() / "Library" / "escaped.strings"));
    EXPECT_FALSE(files::exists("/tmp/zv-absolute.strings"));
    // Nothing half-unpacked stays behind; only an archive that unpacked whole leaves its folder.
    for (const auto& name : files::list(platform::AppFolders::tmp()))
      EXPECT_TRUE(name == "en.bundle.zip" || name == "de.bundle") << name;
    // Unpacking is staged beside tmp, not in it, so a forgotten staging folder would show up here
    // in the root.
    for (const auto& name : files::list(platform::AppFolders::root()))
      EXPECT_TRUE(name == "Documents" || name == "Library" || name == "tmp" || name == "resources") << name;
  }
}

TEST(StringsBundleDownload, EmptiesOnlyTheAppsTemporaryFolder) {
  BundleServer server;
  server.reply(bundleZip("en.bundle", kFrench));
  setLanguage("en");
  auto tmp = platform::AppFolders::tmp();
  // An older installed bundle counts as temporary content too, and goes together with the stray
  // file.
  files::createDirectories(tmp / "2025-01-0100:00:00+0000-en.bundle");
  files::writeAtomically(tmp / "2025-01-0100:00:00+0000-en.bundle" / "Localizable.strings", "old");
  files::writeAtomically(tmp / "leftover.txt", "old");
  files::writeAtomically(platform::AppFolders::documents() / "notes.txt", "mine");
  files::writeAtomically(platform::AppFolders::caches() / "feed", "cached");

  EXPECT_EQ(StringsBundleDownload::run(), Outcome::Installed);
  files::waitForLaterWrites();  // the archive is kept on the background file queue
  auto left = files::list(tmp);
  // The whole list is compared, in order, so any extra survivor fails the test as well.
  EXPECT_EQ(left, (std::vector<std::string>{"2026-01-0112:00:00+0000-en.bundle", "en.bundle.zip"}));
  EXPECT_TRUE(files::exists(platform::AppFolders::documents() / "notes.txt"));
  EXPECT_TRUE(files::exists(platform::AppFolders::caches() / "feed"));
}

TEST(StringsBundleDownload, AnUnpackAnEarlierProcessLeftIsGoneBeforeTheNextUnpack) {
  BundleServer server;
  server.reply(bundleZip("en.bundle", kFrench));
  setLanguage("en");
  const auto tmp = platform::AppFolders::tmp();
  // A sibling of tmp, named after it, so emptying tmp would not reach it; only
  // removeAbandonedUnpacks() can account for its going.
  const auto abandoned = tmp.parent_path() / (tmp.filename().string() + ".unzipping-12345");
  files::writeAtomically(abandoned / "entry-1", "half an archive");

  // This only queues the removal. run() waits for it before unpacking, which is why the check
  // below needs no wait of its own.
  StringsBundleDownload::removeAbandonedUnpacks();
  EXPECT_EQ(StringsBundleDownload::run(), Outcome::Installed);
  EXPECT_FALSE(files::exists(abandoned));
  EXPECT_EQ(localizedString("Offers"), "Offres");
}

TEST(StringsBundleDownload, GivesUpAfterTheTimeOut) {
  BundleServer server;
  server.reply(bundleZip("en.bundle", kFrench));
  // The reply is a good bundle with status 200, so only the 0.2 second limit can lead to NoBundle.
  // The handler stays held until the server is destroyed.
  server.hold();
  setLanguage("en");
  ObjectStore::objectStore().setObject(std::string("/app/resources"), kMyBundlePath);
  EXPECT_EQ(StringsBundleDownload::run(platform::Duration(0.2)), Outcome::NoBundle);
  EXPECT_EQ(bundlePath(), "/app/resources");
}

}  // namespace
}  // namespace zv
