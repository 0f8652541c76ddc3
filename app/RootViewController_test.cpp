/*
 * Takes the root view controller through an app start against a test server and checks what is
 * left in the user defaults, the object store, the tab bar and the splash. Most tests make the
 * fixture first, plant stored values or replies, then call launch() and loadConfiguration(). The
 * settings reply leads to the tab and strings requests, so a test breaks one link and checks how
 * far the rest still goes. The defaults, the object store and the run loop are shared by the whole
 * process, so values planted there reach the app without being passed to it. The tests on colours
 * and turning call the controller directly and need no server.
 */
#include "app/RootViewController.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "features/coupons/CouponScreens.h"
#include "features/home/HomeScreens.h"
#include "features/listings/ListingsScreens.h"
#include "features/messages/MessagesScreens.h"
#include "features/places/PlacesScreens.h"
#include "framework/settings/BuildSettings.h"
#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Settle.h"
#include "testing/TestEnvironment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/store/SourceTree.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "server/Fault.h"
#include "server/Reply.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::UserDefaults;
using platform::Value;
using zvserver::Fault;
using zvtest::AppTestServer;
using zvtest::LaunchedApp;

// One tab whose label appears in no reply used here, so finding it again after a load proves that
// the stored list survived and was not rebuilt from the server.
Value storedTabs() {
  return Value::array({{{"ViewController", "MessagesViewController"}, {"TabLabel", "Kept"}, {"tab_id", "7"}}});
}
// The stored form is the bare record, while the server's reply wraps it in a one-element array;
// the [0] takes it out again. Name and button colour differ from the served ones (Kept Café and
// 102030 against Harbour Café and 2E75B6), so a check can tell which record won.
Value storedSettings() {
  return Value::array({{{"appCode", "demo"}, {"AppName", "Kept Café"}, {"ButtonBgColor", "102030"}}})[0];
}
// The extra keys are pasted in straight after the AppName value, so the text must be empty or
// start with a comma. For example, the keys , "MusicOnFront": "1" give one record with appCode,
// AppName and MusicOnFront.
std::string settingsWith(const std::string& extraKeys) {
  return R"([{"appCode": "demo", "AppName": "Harbour Café")" + extraKeys + "}]";
}

TEST(RootViewController, LaunchLoadsSettingsTabsAndStringsBundle) {
  AppTestServer fixture;
  auto& server = fixture.server();
  // Set before the launch, because the language decides which strings bundle is asked for: "fr"
  // leads to the request for fr.bundle.zip below.
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr"}));
  LaunchedApp shell;
  shell.launch();
  EXPECT_TRUE(shell.root()->isSplashShowing());
  EXPECT_EQ(fixture.count("/iphone/settings.php"), 0u);  // the first request waits 1.0 s

  ASSERT_TRUE(shell.loadConfiguration());

  auto settings = server.requestsTo("/iphone/settings.php");
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].queryValue("app_code"), "demo");
  EXPECT_EQ(settings[0].queryValue("version"), "4");
  auto tabs = server.requestsTo("/iphone/tabs.php");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].queryValue("app_code"), "demo");
  EXPECT_EQ(tabs[0].queryValue("version"), "4");
  auto strings = server.requestsTo("/iphone/strings/fr.bundle.zip");
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_TRUE(strings[0].secure);

  auto& defaults = UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("appCode"), "demo");
  EXPECT_EQ(platform::stringValue(defaults.objectForKey("settings"), "AppName"), "Harbour Café");
  // The stored value starts with the address of the server in use, so the expectation is put
  // together from the fixture and not written out.
  EXPECT_EQ(platform::stringValue(defaults.objectForKey("settings"), "tab_icon"),
            server.baseUrl() + "/uploads/tab_icons/");
  ASSERT_TRUE(defaults.objectForKey("tabs").is_array());
  EXPECT_EQ(defaults.objectForKey("tabs").size(), zvtest::demoTabCount());
  // Saved unasked, so a crash after the load keeps the configuration.
  defaults.waitForSaves();
  // Comparing the shared defaults with themselves would say nothing about the disk. A second
  // object opened on the same file has to read what was written, which is why the saves are waited
  // for first.
  UserDefaults reread(defaults.file());
  EXPECT_EQ(reread.objectForKey("settings"), defaults.objectForKey("settings"));

  auto& store = ObjectStore::objectStore();
  EXPECT_EQ(store.get<platform::Color>("ButtonBgColor"), Commons::colorWithHexString("2E75B6"));
  EXPECT_EQ(store.get<platform::Color>("ButtonTextColor"), Commons::colorWithHexString("FFFFFF"));
  EXPECT_EQ(store.get<platform::Color>("FeatureTextColor"), Commons::colorWithHexString("222222"));
  auto bundlePath = std::filesystem::path(store.get<std::string>(kMyBundlePath));
  // The downloaded bundle lies directly in the temporary folder, under a name that varies in front
  // and ends with the language. Only the folder and the ending can therefore be checked.
  EXPECT_EQ(bundlePath.parent_path(), platform::AppFolders::tmp());
  EXPECT_TRUE(bundlePath.filename().string().ends_with("-fr.bundle"));
  EXPECT_EQ(localizedString("Offers"), "Offres");
  // A text the bundle does not hold comes back unchanged, so a missing translation shows the key
  // and not an empty label.
  EXPECT_EQ(localizedString("Not translated"), "Not translated");

  auto root = shell.root();
  EXPECT_FALSE(root->isSplashShowing());
  EXPECT_EQ(root->modelView, nullptr);
  ASSERT_NE(root->tabBarController, nullptr);
  EXPECT_EQ(root->tabBarController->view()->superview(), root->view());
  EXPECT_EQ(root->tintColor, Commons::colorWithHexString("1F4E79"));
  EXPECT_TRUE(root->configurationProblem.empty());
  // The bar's own More slot speaks the bundle's language too.
  auto more = root->tabBarController->moreNavigationController();
  EXPECT_EQ(more->tabBarItem()->title, "Plus");
  ASSERT_FALSE(more->viewControllers().empty());
  EXPECT_EQ(more->viewControllers().front()->title(), "Plus");
}

// The strings request leaves while the token post queued before the
// download still blocks, yet the download is handled in its own turn: the
// tab list only after the bundle is in, so the tabs carry its texts.
// On a phone the splash covers the screen; while it slides away the tabs
// must already lie under it, or whatever shows then (a launch alert) stands
// on an empty, black window.
TEST(RootViewController, TabsLieUnderTheSplashWhileItSlidesAway) {
  AppTestServer fixture;
  LaunchedApp shell;
  shell.launch();
  auto& loop = platform::RunLoop::main();
  // The loop is stepped by hand here, since loadConfiguration() returns only when the splash has
  // gone and the state in between would be missed. This first second is the wait before the
  // settings request leaves.
  loop.advance(platform::Duration(1.0));
  auto root = shell.root();
  ASSERT_TRUE(loop.runUntil([&] { return !root->isLoading(); }, zvtest::kNetworkPatience));
  loop.runUntilIdle();

  // Holds its own reference: the root clears modelView when the slide ends, and the splash is
  // still asked for its window after that.
  auto splash = root->modelView;
  ASSERT_NE(splash, nullptr);  // still sliding
  auto window = splash->window();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(root->view()->window(), window);
  const auto& shown = window->subviews();
  // Gives a view's index among the window's subviews, where later entries are drawn over earlier
  // ones; a smaller index thus means lying further back. A view that is not in the list gets the
  // list's size.
  auto at = [&](const platform::View* v) {
    return std::find_if(shown.begin(), shown.end(), [v](const auto& s) { return s.get() == v; }) - shown.begin();
  };
  EXPECT_LT(at(root->view().get()), at(splash.get()));

  // Lets the slide run out. The splash then has to leave the window, while the root's view stays
  // in the same window as before and is not put in anew.
  loop.advance(platform::Duration(1.0));
  EXPECT_EQ(root->modelView, nullptr);
  EXPECT_EQ(splash->window(), nullptr);
  EXPECT_EQ(root->view()->window(), window);
}

// The two requests are made to depend on each other: the token post gets no reply until the
// strings request has arrived. If the strings request left only after the post had finished, the
// handler would run into its time limit and the flag would stay false.
TEST(RootViewController, StringsRequestLeavesDuringTheTokenPostAndIsHandledInItsTurn) {
  AppTestServer fixture;
  auto& server = fixture.server();
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr"}));
  const std::string strings = "/iphone/strings/fr.bundle.zip";
  // Atomic because the server's handler writes it while the test's own thread is busy loading the
  // configuration.
  std::atomic<bool> stringsAskedDuringThePost{false};
  MessagesScreens::registerScreens();
  // A single tab labelled "Offers", a text the French bundle turns into "Offres". Its title at the
  // end therefore shows whether the bundle was in before the tab was built.
  server.setHandler("/iphone/tabs.php", [](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
    return zvserver::Reply{200, "application/json",
                           R"([{"ViewController": "MessagesViewController", "TabLabel": "Offers", "tab_id": "7"}])"};
  });
  // The token post's reply waits until the strings request has arrived (5 s at most).
  server.setHandler("/iphone/apns.php", [&](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
    // The limit keeps a missing strings request from hanging the test: the post is answered after
    // 5 s anyway and the check on the flag fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.requestsTo(strings).empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more because the loop ends in two ways, by the request arriving or by the time
    // running out.
    stringsAskedDuringThePost = !server.requestsTo(strings).empty();
    // An empty result hands the request back to the server, which then gives its usual reply.
    // Handlers that only delay or watch end this way.
    return std::nullopt;
  });
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());

  EXPECT_TRUE(stringsAskedDuringThePost);
  EXPECT_EQ(server.requestsTo("/iphone/apns.php").size(), 1u);
  EXPECT_EQ(server.requestsTo(strings).size(), 1u);  // the reply sent ahead was the one used
  auto root = shell.root();
  ASSERT_NE(root->tabBarController, nullptr);
  const auto& tabs = root->tabBarController->viewControllers();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0]->tabBarItem()->title, "Offres");
}

// Whatever is wrong with the tab reply, the stored list must stay as it was and the app must still
// come up with a tab bar, with the trouble noted in configurationProblem. The first five cases
// fail as a transfer or as JSON; the last three are valid JSON of the wrong shape.
TEST(RootViewController, BadTabsReplyKeepsTheStoredTabList) {
  struct Case {
    const char* name;
    // Each case fills either this or tabsJson: a fault replaces or damages the reply, while the
    // text is served as an ordinary good one.
    std::optional<Fault> fault;
    const char* tabsJson;
  } cases[] = {
      {"server error", Fault::httpStatus(500), nullptr},
      {"not found", Fault::httpStatus(404), nullptr},
      {"garbage", Fault::garbageBody(), nullptr},
      {"dropped", Fault::droppedConnection(), nullptr},
      {"truncated", Fault::truncatedBody(), nullptr},
      {"object", std::nullopt, R"({"ViewController": "MessagesViewController"})"},
      {"array of numbers", std::nullopt, "[1, 2]"},
      {"text", std::nullopt, R"("tabs")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppTestServer fixture;
    if (c.fault) fixture.server().setFault("/iphone/tabs.php", *c.fault);
    if (c.tabsJson) fixture.writeFixture("demo/tabs.json", c.tabsJson);
    auto& defaults = UserDefaults::standard();
    // Stored before launch(), so the app finds these values as if an earlier run had left them.
    defaults.setObject("tabs", storedTabs());
    defaults.setObject("settings", storedSettings());
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());

    EXPECT_EQ(defaults.objectForKey("tabs"), storedTabs());
    // The settings reply was good and is kept.
    EXPECT_EQ(platform::stringValue(defaults.objectForKey("settings"), "AppName"), "Harbour Café");
    // The problem is recorded but does not hold up the start: the splash still goes and the tabs
    // still appear.
    EXPECT_FALSE(shell.root()->configurationProblem.empty());
    EXPECT_FALSE(shell.root()->isSplashShowing());
    EXPECT_NE(shell.root()->tabBarController, nullptr);
  }
}

TEST(RootViewController, AskingAgainWhileARequestRunsChangesNothing) {
  AppTestServer fixture;
  // The tab request is held until the second ask.
  zvtest::ReplyGate tabsHeld;
  fixture.server().setHandler("/iphone/tabs.php", [&tabsHeld](const zvserver::RecordedRequest&) {
    tabsHeld.waitUntilOpen();
    return std::optional<zvserver::Reply>();
  });
  LaunchedApp shell;
  shell.launch();
  auto& loop = platform::RunLoop::main();
  loop.advance(platform::Duration(1.0));
  auto root = shell.root();
  // Waits until the request has reached the server, not until it is answered, which cannot happen
  // while the gate is shut.
  ASSERT_TRUE(loop.runUntil([&] { return fixture.count("/iphone/tabs.php") == 1; }, zvtest::kNetworkPatience));
  root->loadSettings();  // the tab request is still out
  // Has to come before the wait below, since loading cannot end while the handler is still
  // blocked.
  tabsHeld.open();
  ASSERT_TRUE(loop.runUntil([&] { return !root->isLoading(); }, zvtest::kNetworkPatience));
  // Still one settings request, the one from the launch, so the second call sent nothing.
  EXPECT_EQ(fixture.count("/iphone/settings.php"), 1u);
  EXPECT_EQ(UserDefaults::standard().objectForKey("tabs").size(), zvtest::demoTabCount());
  EXPECT_EQ(platform::stringValue(UserDefaults::standard().objectForKey("settings"), "AppName"), "Harbour Café");
}

// The counterpart to a failed reply with a stored list: with nothing to keep, the built-in list
// takes its place and can be read back under "tabs" like a served one.
TEST(RootViewController, FailedTabsRequestWithNothingStoredUsesTheDefaultTabs) {
  AppTestServer fixture;
  fixture.server().setFault("/iphone/tabs.php", Fault::httpStatus(503));
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  EXPECT_EQ(UserDefaults::standard().objectForKey("tabs"), RootViewController::defaultTabs());
}

// A settings request that fails as a transfer ends the chain: neither the tabs nor the strings are
// asked for, and the app comes up from what was stored. A reply that arrives but cannot be used is
// treated differently, as the next test shows.
TEST(RootViewController, FailedSettingsRequestUsesTheStoredConfigurationAndStops) {
  for (Fault fault : {Fault::httpStatus(500), Fault::droppedConnection()}) {
    AppTestServer fixture;
    fixture.server().setFault("/iphone/settings.php", fault);
    auto& defaults = UserDefaults::standard();
    defaults.setObject("settings", storedSettings());
    defaults.setObject("tabs", storedTabs());
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());

    EXPECT_EQ(defaults.objectForKey("settings"), storedSettings());
    EXPECT_EQ(defaults.objectForKey("tabs"), storedTabs());
    // Feeds ask for the build's business, whose cached copies are on disk.
    EXPECT_EQ(defaults.stringForKey("appCode"), "demo");
    EXPECT_EQ(fixture.count("/iphone/tabs.php"), 0u);
    EXPECT_EQ(fixture.count("/iphone/strings/en.bundle.zip"), 0u);
    // The stored record does hold a ButtonBgColor (102030), yet on this path it is not put into
    // the object store. The texts likewise come from the app's own bundle, as the path checked
    // next shows.
    EXPECT_FALSE(ObjectStore::objectStore().objectForKey("ButtonBgColor").has_value());
    EXPECT_EQ(ObjectStore::objectStore().get<std::string>(kMyBundlePath),
              platform::Bundle::mainBundle()->bundlePath().string());
    EXPECT_FALSE(shell.root()->configurationProblem.empty());
    EXPECT_FALSE(shell.root()->isSplashShowing());
  }
}

// Here the server does answer, but without a usable record: an empty array, text that is no JSON,
// an array holding a number, and a record not wrapped in an array. The stored record stays and the
// chain carries on to tabs and strings.
TEST(RootViewController, UnusableSettingsReplyKeepsTheStoredRecordAndGoesOn) {
  for (const char* body : {"[]", "<html>oops</html>", "[5]", R"({"appCode": "demo"})"}) {
    SCOPED_TRACE(body);
    AppTestServer fixture;
    fixture.writeFixture("demo/settings.json", body);
    auto& defaults = UserDefaults::standard();
    defaults.setObject("settings", storedSettings());
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());

    EXPECT_EQ(defaults.objectForKey("settings"), storedSettings());
    // No reply named a code: the build's own asks for the tabs (never the
    // maker's "(null)", whose tab list would replace the business's).
    EXPECT_EQ(defaults.stringForKey("appCode"), "demo");
    // Colours from the stored record; tabs and texts load as usual.
    EXPECT_EQ(ObjectStore::objectStore().get<platform::Color>("ButtonBgColor"),
              Commons::colorWithHexString("102030"));
    auto tabs = fixture.server().requestsTo("/iphone/tabs.php");
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].queryValue("app_code"), "demo");
    EXPECT_EQ(defaults.objectForKey("tabs").size(), zvtest::demoTabCount());
    EXPECT_EQ(fixture.count("/iphone/strings/en.bundle.zip"), 1u);
  }
}

// Two adjustments are made between reply and storage. MusicOnFront becomes "0" when
// premium_navigation_position is "0", "1" or "2", and keeps its value at "3" or when the position
// is absent. A null AppStoreURL becomes an empty text, while a real one passes unchanged.
TEST(RootViewController, SettingsRecordIsAdjustedBeforeItIsStored) {
  struct Case {
    std::string keys;
    const char* key;
    Value expected;  // null: absent
  } cases[] = {
      {R"(, "premium_navigation_position": "0", "MusicOnFront": "1")", "MusicOnFront", "0"},
      {R"(, "premium_navigation_position": "1", "MusicOnFront": "1")", "MusicOnFront", "0"},
      {R"(, "premium_navigation_position": "2", "MusicOnFront": "1")", "MusicOnFront", "0"},
      {R"(, "premium_navigation_position": "3", "MusicOnFront": "1")", "MusicOnFront", "1"},
      {R"(, "MusicOnFront": "1")", "MusicOnFront", "1"},
      {R"(, "AppStoreURL": null)", "AppStoreURL", ""},
      {R"(, "AppStoreURL": "https://apps.example.com/x")", "AppStoreURL", "https://apps.example.com/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    AppTestServer fixture;
    fixture.writeFixture("demo/settings.json", settingsWith(c.keys));
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
    // Kept in a named variable because find() returns a pointer into it, which has to stay valid
    // for the checks below.
    Value stored = UserDefaults::standard().objectForKey("settings");
    const Value* v = platform::find(stored, c.key);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, c.expected);
  }
}

// A missing code and a null one must have the same effect: the rest of the record is good, so the
// load goes on with the build's own code.
TEST(RootViewController, GoodSettingsReplyThatNamesNoAppCodeAsksForTabsWithTheBuildsOwn) {
  for (const char* body : {R"([{"AppName": "X"}])", R"([{"appCode": null, "AppName": "X"}])"}) {
    SCOPED_TRACE(body);
    AppTestServer fixture;
    fixture.writeFixture("demo/settings.json", body);
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
    EXPECT_EQ(UserDefaults::standard().stringForKey("appCode"), "demo");
    auto tabs = fixture.server().requestsTo("/iphone/tabs.php");
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].queryValue("app_code"), "demo");
  }
}

TEST(RootViewController, NullAppCodeIsNotStored) {
  AppTestServer fixture;
  fixture.writeFixture("demo/settings.json", R"([{"appCode": null, "AppName": "X"}])");
  LaunchedApp shell;
  shell.launch();
  // Set after launch() but before loadConfiguration(), while the first request is still waiting
  // its 1.0 s. The null in the reply must not overwrite it, so "preview" is both what stays stored
  // and what the tab request sends.
  UserDefaults::standard().setString("appCode", "preview");  // as the preview loader leaves it
  ASSERT_TRUE(shell.loadConfiguration());
  EXPECT_EQ(UserDefaults::standard().stringForKey("appCode"), "preview");
  EXPECT_EQ(fixture.server().requestsTo("/iphone/tabs.php").at(0).queryValue("app_code"), "preview");
}

// Two starts share one fixture, one set of defaults and one clock. The first fills the stored
// configuration and the caches, the server is then stopped, and the second has to show the same
// content from those alone.
TEST(RootViewController, SecondStartWithTheServerDownShowsTheStoredTabsAndCachedFeeds) {
  MessagesScreens::registerScreens();
  AppTestServer fixture;
  // Later than every tab's LastUpdated, as on a phone today: an update newer
  // than the last start would rightly empty the cache.
  zvtest::manualClock()->set(platform::timePointFromSeconds(1800000000.0));
  const std::string firstRow = "Live music on Friday night.";
  platform::Driver driver;
  auto& loop = platform::RunLoop::main();
  {
    // Lives in its own block so that the first app is gone before the second is made.
    LaunchedApp first;
    first.launch();
    ASSERT_TRUE(first.loadConfiguration());
    // The first tab, a feed, loads and keeps its copy.
    ASSERT_TRUE(loop.runUntil([&] { return driver.findText(firstRow) != nullptr; }, zvtest::kNetworkPatience));
    // The tab icons come on their own: the second start shows them only if
    // this one saw them in (and cached them) before it quit.
    platform::settle(zvtest::kNetworkPatience);
    // Settling can also end because the patience ran out; nothing pending means that the work,
    // icons included, really finished.
    ASSERT_EQ(platform::activity::pending(), 0u);
    // Quits the way the system would and writes the defaults out, so the second start builds on
    // what a real quit leaves behind.
    first.app->applicationWillTerminate();
    ASSERT_TRUE(UserDefaults::standard().synchronize());
  }
  fixture.server().stop();
  loop.advance(platform::Duration(60));  // a minute later, well within the copy's life

  LaunchedApp second;
  second.launch();
  ASSERT_TRUE(second.loadConfiguration());
  // The failed settings request is still reported, although stored tabs and cached feeds fill the
  // screen.
  EXPECT_FALSE(second.root()->configurationProblem.empty());
  EXPECT_EQ(UserDefaults::standard().objectForKey("tabs").size(), zvtest::demoTabCount());
  loop.runUntilIdle();
  EXPECT_NE(driver.findText(firstRow), nullptr);
  EXPECT_EQ(driver.findText("Connection failed"), nullptr);
  EXPECT_GOLDEN(driver.tree(), "offline-second-start");
}

// A first start that never reaches its server builds the built-in tabs,
// whose icons are the app's own: the bar is not a row of bare titles.
TEST(RootViewController, AFirstStartWithoutItsServerShowsTheBuiltInTabsWithTheirIcons) {
  // Must come before the launch, because the built-in tabs take their icons from the app's
  // resources, here those in the source tree.
  platform::Bundle::setMainBundlePath(platform::sourceTreeResourcesFolder());
  HomeScreens::registerScreens();
  ListingsScreens::registerScreens();
  CouponScreens::registerScreens();
  MessagesScreens::registerScreens();
  PlacesScreens::registerScreens();
  AppTestServer fixture;
  // Stopped before the app exists, so not even the first request gets a reply, and nothing has
  // been stored by an earlier start.
  fixture.server().stop();
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  platform::Driver driver;
  // The failed start leaves a button to confirm. It is pressed first, and the press has to
  // succeed, so that the tree compared below shows the tabs after it.
  ASSERT_TRUE(driver.tap("OK"));
  platform::settle(zvtest::kNetworkPatience);
  // Brings the frames up to date before the tree is read, since icons that came in while settling
  // may have asked for a new layout.
  driver.window()->layoutIfNeeded();
  EXPECT_GOLDEN(driver.tree(), "offline-first-start");
}

// A start with a code the server does not know still completes, but the recorded problem must
// quote that code, so that a mistyped one can be recognised from the message.
TEST(RootViewController, AnUnknownAppCodeIsNamedAsSuch) {
  AppTestServer fixture("nosuchshop");
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  EXPECT_NE(shell.root()->configurationProblem.find("knows no app code \"nosuchshop\""), std::string::npos)
      << shell.root()->configurationProblem;
}

TEST(RootViewController, BuildWithoutAppCodeAsksForTheNullCode) {
  AppTestServer fixture("");
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  // The code goes out as the literal text (null) and is not left out of the query. If no settings
  // request came at all, at(0) throws and the test fails there.
  EXPECT_EQ(fixture.server().requestsTo("/iphone/settings.php").at(0).queryValue("app_code"), "(null)");
}

// Only the word yes, in any letter case, selects the grid; "1" does not count as yes. Grid and tab
// bar exclude each other, so tabBarController must be null exactly when the grid is chosen.
TEST(RootViewController, NewNavChoosesTheGridLayoutInAnyLetterCase) {
  struct Case {
    const char* newNav;
    bool grid;
  } cases[] = {{"yes", true}, {"YES", true}, {"Yes", true}, {"1", false}, {"NO", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newNav);
    AppTestServer fixture;
    // Closes the quote that the raw text leaves open: for "yes" the added keys read , "NewNav":
    // "yes".
    fixture.writeFixture("demo/settings.json", settingsWith(std::string(R"(, "NewNav": ")") + c.newNav + "\""));
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
    auto root = shell.root();
    EXPECT_EQ(root->isPremiumDeisgn, c.grid);
    EXPECT_EQ(shell.app->premiumDesignEnabled, c.grid);  // set once the splash is gone
    EXPECT_EQ(root->tabBarController == nullptr, c.grid);
    EXPECT_FALSE(root->isSplashShowing());
  }
}

TEST(RootViewController, HidingTheSplashTwiceBuildsTheGridOnce) {
  // Counts the calls and does not pass them on, so no real grid is built and a second build would
  // show up as a count of 2.
  struct CountingRoot : RootViewController {
    using RootViewController::RootViewController;
    void premiumDesignInit() override { ++grids; }
    int grids = 0;
  };
  BuildSettings nowhere = BuildSettings::compiledDefaults();
  // Nothing is expected to listen on this port, so the load started after the splash fails without
  // needing a server.
  nowhere.contentServerURL = "http://127.0.0.1:1";
  BuildSettings::setCurrent(nowhere);
  // The failed load that follows builds from the stored record: the grid again.
  UserDefaults::standard().setObject("settings", Value{{"NewNav", "yes"}});
  RootViewController::registerInterfaceFiles();
  auto window = std::make_shared<platform::Window>();
  auto root = std::make_shared<CountingRoot>("RootViewController");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  root->showSplash();
  // Set by hand, because no settings record has been read yet that could choose the grid.
  root->isPremiumDeisgn = true;
  // Two calls in a row, the second while the slide is still running, and a third after it has had
  // its second to finish. Together with the failed load they must lead to one build.
  root->hideSplash();
  root->hideSplash();
  platform::RunLoop::main().advance(platform::Duration(1.0));
  root->hideSplash();
  platform::RunLoop::main().advance(platform::Duration(1.0));
  EXPECT_EQ(root->grids, 1);
  EXPECT_FALSE(root->isSplashShowing());
}

TEST(RootViewController, ColoursComeFromTheSettingsRecord) {
  auto rootPtr = std::make_shared<RootViewController>("RootViewController");
  auto& root = *rootPtr;
  Value demo = {{"NavigationBarColor", "1F4E79"},   {"AdWhirlID", "key"},
                {"OddRowColor", "EEF3F8"},          {"EvenRowColor", "FFFFFF"},
                {"UseTextColors", "YES"},           {"OddRowTextColor", "1A1A1A"},
                {"EvenRowTextColor", "2B2B2B"},     {"NavigationTextColor", "FFFFFF"},
                {"NavigationTextShadowColor", "0A1F33"}};
  root.deriveColoursFromSettings(demo);
  EXPECT_EQ(root.tintColor, Commons::colorWithHexString("1F4E79"));
  // showAds follows from AdWhirlID being in the record; the records without it further down leave
  // it false.
  EXPECT_TRUE(root.showAds);
  EXPECT_TRUE(root.useAlternatingRowColours);
  EXPECT_EQ(root.oddRowColour, Commons::colorWithHexString("EEF3F8"));
  EXPECT_EQ(root.evenRowColour, Commons::colorWithHexString("FFFFFF"));
  EXPECT_TRUE(root.useTextColours);
  EXPECT_EQ(root.oddRowTextColour, Commons::colorWithHexString("1A1A1A"));
  EXPECT_EQ(root.evenRowTextColour, Commons::colorWithHexString("2B2B2B"));
  // Unlike the other colours, the shadow is derived with 0.5 as the second argument, so comparing
  // it with the plain form of 0A1F33 would not match.
  EXPECT_EQ(root.navigationTextShadowColor, Commons::colorWithHexString("0A1F33", 0.5));

  // Alternating rows are switched off when both colours are given and equal, as with EEEEEE twice.
  // If one or both are absent, or they differ, alternation stays on.
  struct RowCase {
    Value settings;
    bool alternating;
  } rows[] = {
      {Value::object(), true},
      {{{"OddRowColor", "EEEEEE"}}, true},
      {{{"OddRowColor", "EEEEEE"}, {"EvenRowColor", "EEEEEE"}}, false},
      {{{"OddRowColor", "EEEEEE"}, {"EvenRowColor", "FFFFFF"}}, true},
  };
  for (const auto& r : rows) {
    // A new controller for each record, so that no colour or flag from the previous one can pass
    // for a result of this one.
    auto fresh = std::make_shared<RootViewController>("RootViewController");
    fresh->deriveColoursFromSettings(r.settings);
    EXPECT_EQ(fresh->useAlternatingRowColours, r.alternating) << r.settings.dump();
    EXPECT_FALSE(fresh->tintColor.has_value());
    EXPECT_FALSE(fresh->showAds);
  }
  // No record yet (a first start without the server): plain white rows with
  // black text, not the black every absent colour reads as.
  auto none = std::make_shared<RootViewController>("RootViewController");
  // A null record is not the same as an empty one: the empty object above leaves alternation on,
  // while here it goes off along with the white rows.
  none->deriveColoursFromSettings(Value());
  EXPECT_EQ(none->oddRowColour, platform::Color::whiteColor());
  EXPECT_EQ(none->evenRowColour, platform::Color::whiteColor());
  EXPECT_EQ(none->oddRowTextColour, platform::Color::black());
  EXPECT_FALSE(none->useAlternatingRowColours);
}

TEST(RootViewController, TurnsOnlyUprightAndOnlyOnTablets) {
  using O = platform::InterfaceOrientation;
  auto root = std::make_shared<RootViewController>("RootViewController");
  EXPECT_TRUE(root->shouldAutorotate());
  EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(O::Portrait));
  // The same controller answers differently from here on, so the device must be asked at each call
  // and not remembered from construction. On the phone even the upright position was refused,
  // although shouldAutorotate() says true.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(O::Portrait));
  EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown));
  EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
}

}  // namespace
}  // namespace zv
