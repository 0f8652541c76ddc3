// The start-up met with every failure the stand-in server plays, on each of
// its requests: the app must fall back to what it had, store nothing over it
// and still take down the splash and show its interface. And a process
// killed while saving its preferences must leave the last complete file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "app/RootViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "features/messages/MessagesScreens.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/AlertView.h"
#include "server/Fault.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using platform::UserDefaults;
using platform::Value;
using zvserver::Fault;
using zvtest::AppTestServer;
using zvtest::LaunchedApp;

// Requests give up after this long without a byte; the delay fault holds its
// reply back far longer (the server's stop cuts the wait short).
constexpr platform::Duration kShortTimeout{1.5};

struct FaultCase {
  const char* name;
  Fault fault;
};
const FaultCase kFaults[] = {
    {"status 500", Fault::httpStatus(500)},
    {"garbage", Fault::garbageBody()},
    {"cut-short body", Fault::truncatedBody()},
    {"delay past the time-out", Fault::delayed(30s)},
    {"dropped connection", Fault::droppedConnection()},
    {"cut inside the headers", Fault::cutInHeaders()},
    // Past every reply cap (configuration and strings bundle), as sent and as inflated.
    {"oversized", Fault::oversized(9u << 20)},
    {"oversized gzip", Fault::oversized(9u << 20, true)},
};

Value goodSettings() { return {{"appCode", "demo"}, {"AppName", "Kept Café"}, {"ButtonBgColor", "102030"}}; }
Value goodTabs() {
  return Value::array({{{"ViewController", "MessagesViewController"}, {"TabLabel", "Kept"}, {"tab_id", "7"}}});
}

class StartupFaults : public ::testing::Test {
 protected:
  void SetUp() override { platform::UrlConnection::setTimeoutLimit(kShortTimeout); }
  void TearDown() override { platform::UrlConnection::setTimeoutLimit(platform::Duration(0)); }

  // A configuration from an earlier run, saved, with French as the language
  // so a downloaded bundle shows.
  static void storeGoodConfiguration() {
    auto& defaults = UserDefaults::standard();
    defaults.setObject("settings", goodSettings());
    defaults.setObject("tabs", goodTabs());
    defaults.setObject("AppleLanguages", Value::array({"fr"}));
    ASSERT_TRUE(defaults.synchronize());
  }

  // Launches against fixture with the fault on path and walks the start-up
  // through. Time-outs count on the test's clock: a reply held back times
  // out when the clock is moved, and no reply times out on a slow machine.
  static void launchWithFault(AppTestServer& fixture, const std::string& path, const Fault& fault, LaunchedApp& shell) {
    storeGoodConfiguration();
    platform::setUrlTimeoutsOnTheClock(true);
    fixture.server().setFault(path, fault);
    std::optional<zvtest::TimeOutWhenHeld> held;
    if (fault.delay > std::chrono::milliseconds(0)) held.emplace([&] { return fixture.count(path) > 0; }, kShortTimeout);
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
  }

  // What the user sees after any start-up: the splash gone and the tab bar in the root view.
  static void expectInterfaceShown(const LaunchedApp& shell) {
    auto root = shell.root();
    EXPECT_FALSE(root->isSplashShowing());
    ASSERT_NE(root->tabBarController, nullptr);
    EXPECT_EQ(root->tabBarController->view()->superview(), root->view());
  }

  // The value as saved on disk, not only in memory.
  static Value savedValue(const std::string& key) {
    UserDefaults::standard().waitForSaves();
    UserDefaults saved(UserDefaults::standard().file());
    return saved.objectForKey(key);
  }

  static bool showsTheAppsOwnTexts() {
    return ObjectStore::objectStore().get<std::string>(kMyBundlePath) ==
               platform::Bundle::mainBundle()->bundlePath().string() &&
           localizedString("Offers") == "Offers";
  }
};

TEST_F(StartupFaults, SettingsRequestFailureKeepsTheStoredConfiguration) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    AppTestServer fixture;
    LaunchedApp shell;
    launchWithFault(fixture, "/iphone/settings.php", c.fault, shell);

    expectInterfaceShown(shell);
    EXPECT_FALSE(shell.root()->configurationProblem.empty());
    EXPECT_EQ(UserDefaults::standard().objectForKey("settings"), goodSettings());
    EXPECT_EQ(savedValue("settings"), goodSettings());
    // The build's code stands in until a settings reply names one.
    EXPECT_EQ(UserDefaults::standard().stringForKey("appCode"), "demo");
    if (c.fault.kind == Fault::Kind::kGarbageBody) {
      // A reply came, only not a record: the load went on to the tab list
      // (which the server answered well) and the texts.
      EXPECT_EQ(fixture.count("/iphone/tabs.php"), 1u);
      EXPECT_EQ(localizedString("Offers"), "Offres");
    } else {
      EXPECT_EQ(savedValue("tabs"), goodTabs());
      EXPECT_EQ(fixture.count("/iphone/tabs.php"), 0u);
      EXPECT_TRUE(showsTheAppsOwnTexts());
    }
  }
}

TEST_F(StartupFaults, TabsRequestFailureKeepsTheStoredTabList) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    AppTestServer fixture;
    LaunchedApp shell;
    launchWithFault(fixture, "/iphone/tabs.php", c.fault, shell);

    expectInterfaceShown(shell);
    EXPECT_FALSE(shell.root()->configurationProblem.empty());
    EXPECT_EQ(UserDefaults::standard().objectForKey("tabs"), goodTabs());
    EXPECT_EQ(savedValue("tabs"), goodTabs());
    // The settings reply was good and replaced the earlier record.
    EXPECT_EQ(platform::stringValue(savedValue("settings"), "AppName"), "Harbour Café");
    EXPECT_EQ(localizedString("Offers"), "Offres");
  }
}

TEST_F(StartupFaults, StringsBundleFailureKeepsTheAppsOwnTexts) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    AppTestServer fixture;
    LaunchedApp shell;
    launchWithFault(fixture, "/iphone/strings/fr.bundle.zip", c.fault, shell);

    expectInterfaceShown(shell);
    EXPECT_EQ(fixture.count("/iphone/strings/fr.bundle.zip"), 1u);
    EXPECT_TRUE(shell.root()->configurationProblem.empty()) << shell.root()->configurationProblem;
    EXPECT_TRUE(showsTheAppsOwnTexts());
    EXPECT_EQ(savedValue("tabs").size(), zvtest::demoTabCount());
    EXPECT_EQ(platform::stringValue(savedValue("settings"), "AppName"), "Harbour Café");
  }
}

// A first start that cannot reach the server has no stored configuration to
// fall back on, and says so rather than claiming to use one.
TEST_F(StartupFaults, FirstStartOfflineSaysNothingIsStored) {
  platform::AlertView::discardAll();
  AppTestServer fixture;
  fixture.server().setFault("/iphone/settings.php", Fault::droppedConnection());
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  const std::string& problem = shell.root()->configurationProblem;
  EXPECT_NE(problem.find("no configuration is stored yet"), std::string::npos) << problem;
  EXPECT_EQ(problem.find("using the stored configuration"), std::string::npos) << problem;
  // The built-in tabs show, and the user is told the business did not load.
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message, "The business could not be loaded.");
  platform::AlertView::discardAll();
}

// A bundle holding a folder where its strings table belongs (what a broken
// server zips from a misplaced folder) is refused: the app starts, shows its
// own texts and goes on looking them up, at launch and after.
TEST_F(StartupFaults, BundleWithAFolderForItsTableKeepsTheAppsOwnTexts) {
  AppTestServer fixture;
  const auto table = fixture.fixtures() / "strings" / "fr" / "Localizable.strings";
  std::filesystem::remove(table);
  std::filesystem::create_directories(table / "inner");
  zvtest::writeFile(table / "inner" / "x.strings", "\"Offers\" = \"Offres\";\n");
  LaunchedApp shell;
  storeGoodConfiguration();
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  platform::RunLoop::main().advance(platform::Duration(3.0));

  expectInterfaceShown(shell);
  EXPECT_EQ(fixture.count("/iphone/strings/fr.bundle.zip"), 1u);
  EXPECT_TRUE(showsTheAppsOwnTexts());
}

// A byte every half second never trips the idle time-out: only the
// configuration deadline, on the run loop's clock, takes the app off its
// splash, to the stored configuration.
TEST_F(StartupFaults, TricklingServerShowsTheStoredTabsAtTheDeadline) {
  MessagesScreens::registerScreens();  // the stored tab's screen
  for (const char* path : {"/iphone/settings.php", "/iphone/tabs.php"}) {
    SCOPED_TRACE(path);
    AppTestServer fixture;
    LaunchedApp shell;
    storeGoodConfiguration();
    fixture.server().setFault(path, Fault::trickle(500ms));
    shell.launch();
    auto& loop = platform::RunLoop::main();
    loop.advance(platform::Duration(1.0));  // the splash's wait before the load
    ASSERT_TRUE(loop.runUntil([&] { return fixture.count(path) == 1; }, zvtest::kNetworkPatience));
    loop.advance(RootViewController::kConfigurationDeadline - platform::Duration(0.5));
    EXPECT_TRUE(shell.root()->isSplashShowing());
    EXPECT_TRUE(shell.root()->isLoading());

    loop.advance(platform::Duration(0.5));
    EXPECT_FALSE(shell.root()->isLoading());
    loop.advance(platform::Duration(1.0));  // the splash's fade
    expectInterfaceShown(shell);
    EXPECT_NE(shell.root()->configurationProblem.find("deadline"), std::string::npos)
        << shell.root()->configurationProblem;
    auto tabs = shell.root()->tabBarController->viewControllers();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0]->tabBarItem()->title, "Kept");
    EXPECT_EQ(savedValue("tabs"), goodTabs());
  }
}

// What a start-up writes (preferences, record store, strings bundle, cached
// icons, the push token) is the user's alone, however open the umask the
// process was started with.
TEST(AppDataRoot, EverythingAStartUpWritesBelongsToTheUserAlone) {
  ::umask(022);
  platform::AppFolders::setRoot(platform::AppFolders::root());
  AppTestServer fixture;
  LaunchedApp shell;
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr"}));
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  shell.app->didRegisterForRemoteNotificationsWithDeviceToken("token-bytes");
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  // The bundle's emptied staging folder goes on the background file queue.
  platform::files::waitForLaterWrites();

  std::vector<std::string> open;
  const auto root = platform::AppFolders::root();
  auto check = [&](const std::filesystem::path& p) {
    using std::filesystem::perms;
    const perms mode = std::filesystem::symlink_status(p).permissions();
    if ((mode & (perms::group_all | perms::others_all)) != perms::none) open.push_back(p.string());
  };
  check(root);
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    check(entry.path());
    ++seen;
  }
  EXPECT_GT(seen, 10u);
  EXPECT_EQ(open, std::vector<std::string>{});
}

// --- killed while saving

constexpr int kFieldsPerGeneration = 400;

// A preferences state in which every field names its generation, so a file
// mixing two saves shows.
void writeGeneration(UserDefaults& defaults, long long generation) {
  Value record = Value::object();
  for (int i = 0; i < kFieldsPerGeneration; ++i) record["field" + std::to_string(i)] = generation;
  defaults.setObject("settings", record);
  defaults.setObject("generation", generation);
}

// The generation of a complete state (the stored object), or -1 when the
// state is not one.
long long completeGeneration(const Value& state) {
  long long generation = platform::intValue(state, "generation");
  const Value* record = platform::find(state, "settings");
  if (!record || !record->is_object() || record->size() != kFieldsPerGeneration) return -1;
  for (const auto& [key, value] : record->items())
    if (value != generation) return -1;
  return generation;
}

// The same read straight from the file, which it leaves alone whatever it holds.
long long savedGeneration(const std::filesystem::path& file) {
  auto bytes = platform::files::read(file);
  auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
  return parsed ? completeGeneration(*parsed) : -1;
}

bool hasTemporaryFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".tmp-")) return true;
  return false;
}

// Saves one generation after another until it is killed.
[[noreturn]] void saveForever(const std::filesystem::path& file) {
  UserDefaults defaults(file);
  for (long long generation = defaults.integerForKey("generation") + 1;; ++generation) {
    writeGeneration(defaults, generation);
    defaults.synchronize();
  }
}

TEST(UserDefaultsKilledWhileSaving, KeepsTheLastCompleteFile) {
  const auto file = platform::AppFolders::preferences() / "defaults.json";
  const auto folder = file.parent_path();
  {
    UserDefaults first(file);
    writeGeneration(first, 0);
    ASSERT_TRUE(first.synchronize());
  }
  long long before = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(file);

    // Killed while a save is under way: past a few whole saves, with the
    // next one's temporary file there.
    const long long wanted = before + 1 + round % 4;
    bool saving = platform::RunLoop::main().runUntil(
        [&] { return savedGeneration(file) >= wanted && hasTemporaryFile(folder); },
        platform::Duration(30.0));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(saving);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The next launch takes the same data root, and the killed save's
    // temporary file goes.
    platform::AppFolders::setRoot(platform::AppFolders::root());
    EXPECT_FALSE(hasTemporaryFile(folder));
    UserDefaults after(file);
    EXPECT_FALSE(after.loadError()) << after.loadError()->message;
    long long generation = completeGeneration(
        Value{{"generation", after.objectForKey("generation")}, {"settings", after.objectForKey("settings")}});
    EXPECT_GE(generation, wanted);
    before = std::max(before, generation);
  }
}

}  // namespace
}  // namespace zv
