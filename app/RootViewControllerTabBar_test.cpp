// The tab-bar layout as the configuration load builds it: the tabs, the
// phone's and the tablet's More lists with their colours and background
// pictures, the one-time mailing-list question and the tab bar's ad banner,
// against the stand-in server's copy of the demo business.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "app/MoreTableCellViewiPad.h"
#include "app/MoreTableViewControlleriPad.h"
#include "app/RootViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/content/AMCache.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ConnectionURL.h"
#include "framework/store/ObjectStore.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/system/AdBannerView.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "server/Fault.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::UserDefaults;
using platform::Value;
using zvtest::AppTestServer;
using zvtest::LaunchedApp;

// A plain tab screen; the stand-in below takes the mailing-list class's
// name, which no feature has registered yet.
// It notes the appearance calls it hears.
struct TabPage : platform::ViewController {
  // SetUp registers the class under this same name, and useTabs() writes it as the
  // "ViewController" of every plain tab, so the three spellings must agree for the page to be
  // built.
  ZV_CLASS_NAME(TabPage, ViewController)
  long long tab_id = 0;
  // Appearance calls in the order they came since the last take().
  std::vector<std::string> heard;
  void viewWillAppear(bool) override { heard.push_back("willAppear"); }
  void viewDidAppear(bool) override { heard.push_back("didAppear"); }
  void viewWillDisappear(bool) override { heard.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { heard.push_back("didDisappear"); }
  // Hands over the calls and leaves an empty list, so each expectation sees just what happened
  // since the one before it.
  std::vector<std::string> take() { return std::exchange(heard, {}); }
};
// A type of its own rather than a second TabPage, so that a dynamic cast can tell whether the
// mailing-list tab or some other tab was opened.
struct MailingListStandIn : platform::ViewController {
  ZV_CLASS_NAME(MailingListStandIn, ViewController)
  long long tab_id = 0;
};

// Used both as the value of a background setting and as the last part of the address the server is
// asked for; the picture lies in the fixtures under static/uploads/images/101/xtra_imgs.
constexpr const char* kSmallPng = "more_harbour.png";

// Turns the main run loop until done() holds or the network patience runs out, and returns which
// it was. Callers wrap it in ASSERT_TRUE, since what follows reads the result that was waited for.
bool waitFor(const std::function<bool()>& done) {
  return platform::RunLoop::main().runUntil(done, zvtest::kNetworkPatience);
}

// The demo business on the stand-in server, with the tabs and settings a
// test gives it, launched through the configuration load.
struct Business {
  // Declared first and so destroyed last: the shell and the root, which talk to this server, are
  // gone before it is.
  AppTestServer fixture;
  // Tests change this copy before start(), which writes it out for the server; a change made later
  // does not reach the configuration.
  Value settings;
  // Made at the start, once the device is chosen: the window takes its size.
  std::optional<LaunchedApp> shell;
  // Null until start() has loaded the configuration.
  std::shared_ptr<RootViewController> root;
  platform::Driver driver;

  // Begins from the demo's real settings, so a test states only the keys it cares about. The file
  // holds an array with the settings object as its first element; start() wraps the object in an
  // array again when writing it back.
  Business() {
    std::ifstream in(fixture.fixtures() / "demo" / "settings.json");
    settings = Value::parse(in).at(0);
    // Quiet by default; the tests that want them switch them on.
    settings["MailingListPrompt"] = "0";
    settings["moreTabBackgroundForiPhone"] = "";
    settings["moreTabBackgroundForiPad"] = "";
  }

  // n tab pages "Tab 1" .. "Tab n" with tab ids 101 ..; the mailing-list
  // tab (id 500) stands before page mailingAt when that is not negative.
  void useTabs(int n, int mailingAt = -1) {
    // A function, because the tab is added at one of two places: before a page inside the loop, or
    // after the last page.
    auto mailing = [] {
      return Value{{"ViewController", "MailingListViewController"},
                   {"TabLabel", "Mailing List"},
                   {"tab_id", "500"},
                   {"NavigationController", "YES"}};
    };
    Value tabs = Value::array();
    for (int i = 0; i < n; ++i) {
      // The tab takes index mailingAt and pushes the later pages back by one. useTabs(3, 1) gives
      // Tab 1, Mailing List, Tab 2, Tab 3, and the pages keep the ids 101 to 103.
      if (i == mailingAt) tabs.push_back(mailing());
      tabs.push_back({{"ViewController", "TabPage"},
                      {"TabLabel", "Tab " + std::to_string(i + 1)},
                      {"tab_id", std::to_string(101 + i)},
                      {"NavigationController", "YES"}});
    }
    // The loop stops before n, so a position at or past the end is handled here: useTabs(6, 6)
    // makes seven tabs with the mailing list at index 6.
    if (mailingAt >= n) tabs.push_back(mailing());
    fixture.writeFixture("demo/tabs.json", tabs.dump());
  }

  // The order matters: the device is chosen before the shell is made, and the settings are on the
  // server before the configuration is asked for. Call useTabs() and finish changing settings
  // first. The ASSERTs need a void function, and a failed one returns from start() alone.
  void start(bool tablet = false) {
    platform::Device::setProfile(tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    fixture.writeFixture("demo/settings.json", Value::array({settings}).dump());
    shell.emplace();
    shell->launch();
    ASSERT_TRUE(shell->loadConfiguration());
    root = shell->root();
    ASSERT_NE(root->tabBarController, nullptr);
    // Lays the window out now, so that frames and rows are in place for tests that read them
    // straight after the start.
    driver.window()->layoutIfNeeded();
  }

  // Reads the items on the bar itself, so "More" is included and the tabs listed beneath it are
  // not.
  std::vector<std::string> tabBarTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : root->tabBarController->tabBar()->items()) titles.push_back(item->title);
    return titles;
  }
};

// Registers the two screen classes around each test. The registry, the alerts and the user
// defaults are reached through static calls and outlive a Business, so tests and the cases inside
// them have to reset what they touch.
class TabBarLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setup function copies the configured id onto the screen, which lets a test prove which
    // tab a row opened.
    TabScreenRegistry::add<TabPage>("TabPage", "ViewController",
                                    [](TabPage& s, const TabScreenRegistry::Tab& t) { s.tab_id = t.tab_id(); });
    TabScreenRegistry::add<MailingListStandIn>("MailingListViewController", "ViewController",
                                               [](MailingListStandIn& s, const TabScreenRegistry::Tab& t) {
                                                 // Stores the tab's position, not its id: for
                                                 // useTabs(6, 3) the value is 3 while the id is 500.
                                                 // Answering "Yes" to the question relies on this
                                                 // number to find the tab.
                                                 UserDefaults::standard().setInteger(kMailingListTabID, t.count);
                                                 s.tab_id = t.tab_id();
                                               });
  }
  void TearDown() override {
    // An unanswered alert would otherwise still be visible to the next test, and some tests count
    // the visible alerts.
    platform::AlertView::discardAll();
    TabScreenRegistry::remove("TabPage");
    TabScreenRegistry::remove("MailingListViewController");
  }
};

// --- the tab bar and the phone's More list

TEST_F(TabBarLayout, PhoneShowsFourTabsAndMoreListsTheRestInAlternatingColours) {
  Business app;
  auto& settings = app.settings;
  // Odd and even count rows from one, so the list's first row, index 0, takes the odd colours.
  settings["OddRowColor"] = "AA0000";
  settings["EvenRowColor"] = "00AA00";
  settings["UseTextColors"] = "YES";
  settings["OddRowTextColor"] = "111111";
  settings["EvenRowTextColor"] = "EEEEEE";
  app.useTabs(6);
  app.start();

  // Six tabs do not fit on the phone's bar: the first four stay, "More" takes the fifth place, and
  // Tab 5 and Tab 6 become rows 0 and 1 of the list.
  EXPECT_EQ(app.tabBarTitles(), (std::vector<std::string>{"Tab 1", "Tab 2", "Tab 3", "Tab 4", "More"}));
  ASSERT_TRUE(app.driver.tap("More"));
  auto more = app.root->tabBarController->moreNavigationController();
  auto table = std::dynamic_pointer_cast<platform::TableView>(more->topViewController()->view());
  ASSERT_NE(table, nullptr);
  // The platform's edit button never shows.
  EXPECT_EQ(more->navigationBar()->topItem()->rightBarButtonItem, nullptr);
  EXPECT_EQ(app.driver.findText("Edit"), nullptr);
  // With no picture set, the table itself has the odd row's colour.
  EXPECT_EQ(table->backgroundColor, Commons::colorWithHexString("AA0000"));

  struct Row {
    const char* title;
    const char* background;
    const char* text;
  } rows[] = {{"Tab 5", "AA0000", "111111"}, {"Tab 6", "00AA00", "EEEEEE"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i].title);
    auto cell = table->cellForRowAtIndexPath({0, i});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text, rows[i].title);
    ASSERT_NE(cell->backgroundView(), nullptr);
    EXPECT_EQ(cell->backgroundView()->backgroundColor, Commons::colorWithHexString(rows[i].background));
    // Rows are opaque as long as there is no background picture; with one they are half
    // transparent, as the picture test below checks.
    EXPECT_EQ(cell->backgroundView()->alpha, 1.0);
    EXPECT_EQ(cell->textLabel()->backgroundColor, Commons::colorWithHexString(rows[i].background));
    EXPECT_EQ(cell->textLabel()->textColor, Commons::colorWithHexString(rows[i].text));
  }

  // A row opens its screen, which keeps its own buttons; back at the list
  // the edit button is still gone.
  ASSERT_TRUE(app.driver.tap("Tab 6"));
  auto shown = std::dynamic_pointer_cast<TabPage>(more->topViewController());
  ASSERT_NE(shown, nullptr);
  // Tab n has the id 100 + n, so Tab 6 is 106.
  EXPECT_EQ(shown->tab_id, 106);
  // The button is put on this one screen object. Finding "Share" after the second tap therefore
  // shows both that the list reopens the same object and that removing the edit button leaves a
  // screen's own buttons alone.
  shown->navigationItem()->rightBarButtonItem =
      std::make_shared<platform::BarButtonItem>("Share", platform::BarButtonItemStyle::Bordered, nullptr);
  ASSERT_TRUE(app.driver.goBack());
  EXPECT_EQ(app.driver.findText("Edit"), nullptr);
  ASSERT_TRUE(app.driver.tap("Tab 6"));
  EXPECT_NE(app.driver.findText("Share"), nullptr);
}

// A screen inside the More list must hear one pair of calls each time it is covered and one pair
// each time it returns, whatever covered it. A missing or doubled call shows up as a different
// list from take().
TEST_F(TabBarLayout, AScreenOpenedFromThePhoneMoreListHearsEachReturn) {
  Business app;
  app.useTabs(6);
  app.start();
  ASSERT_TRUE(app.driver.tap("More"));
  ASSERT_TRUE(app.driver.tap("Tab 6"));
  auto more = app.root->tabBarController->moreNavigationController();
  auto shown = std::dynamic_pointer_cast<TabPage>(more->topViewController());
  ASSERT_NE(shown, nullptr);
  // Opening the screen has already produced its first pair; taking it here keeps it out of the
  // comparisons that follow.
  EXPECT_EQ(shown->take(), (std::vector<std::string>{"willAppear", "didAppear"}));
  const std::vector<std::string> hidden{"willDisappear", "didDisappear"};
  const std::vector<std::string> back{"willAppear", "didAppear"};

  // A modal from the screen (as a scanner is), then from the root (as an
  // ad's page is), then from the screen again.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::shared_ptr<platform::ViewController> presenter = shown;
    // Presented from the root, the modal covers the screen from several containers above, so the
    // calls have to be passed down through the tab bar controller and the More navigation
    // controller.
    if (i == 1) presenter = app.root;
    auto modal = std::make_shared<platform::ViewController>();
    presenter->presentModalViewController(modal, true);
    // Checked before the modal is dismissed: the list must hold the two disappearance calls and
    // nothing else.
    EXPECT_EQ(shown->take(), hidden);
    modal->dismissModalViewController(true);
    EXPECT_EQ(shown->take(), back);
    // Hearing the calls is not enough; the screen's text must be back in the window as well.
    EXPECT_NE(app.driver.findText("Tab 6"), nullptr);
  }

  // A page pushed after the modal went, and the back button.
  auto page = std::make_shared<platform::ViewController>();
  page->setTitle("Scanned");
  // The push goes through the screen's own navigation controller, which must still work after
  // three modals.
  shown->navigationController()->pushViewController(page, true);
  EXPECT_EQ(shown->take(), hidden);
  EXPECT_TRUE(page->isAppeared());
  ASSERT_TRUE(app.driver.goBack());
  EXPECT_EQ(shown->take(), back);
  EXPECT_TRUE(shown->isAppeared());
  app.driver.window()->layoutIfNeeded();
  // Compares the whole view tree with the stored one, which catches a view left behind or
  // misplaced by the modals or the pop. The layout just before settles the frames first.
  EXPECT_GOLDEN(app.driver.tree(), "more-screen-after-modal-and-pop");
}

// Equal colours turn alternation off only when they were actually given: two absent settings are
// equal too, yet the rows still alternate.
TEST_F(TabBarLayout, RowsAlternateUnlessBothRowColoursAreTheSameText) {
  struct Case {
    const char* name;
    std::optional<std::string> odd, even;
    bool alternating;
  } cases[] = {
      {"different", "AA0000", "00AA00", true},
      {"same", "AA0000", "AA0000", false},
      {"both absent", std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare object in place of the demo settings, so that the colours of the case are the only
    // ones present.
    Value s = Value::object();
    s.erase("OddRowColor");
    s.erase("EvenRowColor");
    if (c.odd) s["OddRowColor"] = *c.odd;
    if (c.even) s["EvenRowColor"] = *c.even;
    // No launch is needed, since the colours are derived from the settings passed in. A new
    // controller for each case keeps the flag from carrying over.
    RootViewController probe("RootViewController");
    probe.deriveColoursFromSettings(s);
    EXPECT_EQ(probe.useAlternatingRowColours, c.alternating);
  }
}

TEST_F(TabBarLayout, PhoneMoreListLoadsItsBackgroundPicture) {
  Business app;
  app.settings["moreTabBackgroundForiPhone"] = kSmallPng;
  app.useTabs(6);
  app.start();

  auto more = app.root->tabBarController->moreNavigationController();
  // The first controller on the More stack is the list itself, so it can be reached without
  // tapping "More".
  auto list = more->viewControllers().front();
  auto table = std::dynamic_pointer_cast<platform::TableView>(list->view());
  ASSERT_NE(table, nullptr);
  // The picture is downloaded after the start, so the background view appears some time later.
  ASSERT_TRUE(waitFor([&] { return table->backgroundView() != nullptr; }));
  auto requests = app.fixture.server().requestsTo("/uploads/images/101/xtra_imgs/" + std::string(kSmallPng));
  // Exactly one request: building the list must not fetch the picture twice.
  EXPECT_EQ(requests.size(), 1u);
  auto background = std::dynamic_pointer_cast<platform::ImageView>(table->backgroundView());
  ASSERT_NE(background, nullptr);
  EXPECT_NE(background->image, nullptr);
  // With a picture the whole list is drawn at 0.7, and each row's background at 0.5 on top of
  // that.
  EXPECT_DOUBLE_EQ(list->view()->alpha, 0.7);
  // Rows let the picture through.
  ASSERT_TRUE(app.driver.tap("More"));
  auto cell = table->cellForRowAtIndexPath({0, 0});
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->backgroundView()->alpha, 0.5);
}

// --- the tablet's tab bar and its own More list

TEST_F(TabBarLayout, TabletShowsSevenTabsOrSixAndItsOwnMoreList) {
  // The tablet's bar has seven places. Seven tabs fill it; with eight, "More" needs a place too,
  // so six stay and the last two move to the list.
  struct Case {
    int tabs;
    std::vector<std::string> bar;
    std::vector<std::string> more;  // empty: no More list
  } cases[] = {
      {7, {"Tab 1", "Tab 2", "Tab 3", "Tab 4", "Tab 5", "Tab 6", "Tab 7"}, {}},
      {8, {"Tab 1", "Tab 2", "Tab 3", "Tab 4", "Tab 5", "Tab 6", "More"}, {"Tab 7", "Tab 8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tabs);
    Business app;
    app.useTabs(c.tabs);
    app.start(true);
    EXPECT_EQ(app.tabBarTitles(), c.bar);
    auto list = app.root->moreTableViewController();
    if (c.more.empty()) {
      // When everything fits there is no list at all, rather than an empty one.
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    std::vector<std::string> listed;
    for (const auto& screen : list->viewControllers) listed.push_back(screen->title());
    EXPECT_EQ(listed, c.more);
  }
}

// Nine tabs leave six on the bar and three in the list: Tab 7, Tab 8 and Tab 9.
TEST_F(TabBarLayout, TabletMoreListShowsRowsOverItsBackgroundAndOpensThem) {
  Business app;
  app.settings["OddRowColor"] = "AA0000";
  app.settings["EvenRowColor"] = "00AA00";
  // The phone's picture is set as well, to show that the tablet does not ask for it; the count
  // further down must be 0.
  app.settings["moreTabBackgroundForiPhone"] = "phone.png";
  app.settings["moreTabBackgroundForiPad"] = kSmallPng;
  app.useTabs(9);
  app.start(true);

  ASSERT_TRUE(app.driver.tap("More"));
  auto list = app.root->moreTableViewController();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title(), "More");
  ASSERT_TRUE(waitFor([&] { return list->tblView->backgroundView() != nullptr; }));
  EXPECT_EQ(app.fixture.count("/uploads/images/101/xtra_imgs/" + std::string(kSmallPng)), 1u);
  EXPECT_EQ(app.fixture.count("/uploads/images/101/xtra_imgs/phone.png"), 0u);
  auto background = std::dynamic_pointer_cast<platform::ImageView>(list->tblView->backgroundView());
  ASSERT_NE(background, nullptr);
  EXPECT_NE(background->image, nullptr);
  // The table must be clear, or its own colour would cover the picture.
  EXPECT_EQ(list->tblView->backgroundColor, platform::Color::clear());

  // Row 0 counts as the first, odd row, so the colours run odd, even, odd.
  const char* colours[] = {"AA0000", "00AA00", "AA0000"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<MoreTableCellViewiPad>(list->tblView->cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->txtControllerName->text, "Tab " + std::to_string(7 + row));
    EXPECT_EQ(cell->backgroundView()->backgroundColor, Commons::colorWithHexString(colours[row]));
    // The tablet's rows are fainter over a picture than opaque ones but stronger than the phone's,
    // which use 0.5.
    EXPECT_DOUBLE_EQ(cell->backgroundView()->alpha, 0.7);
    EXPECT_EQ(cell->accessoryType, platform::TableViewCellAccessoryType::DisclosureIndicator);
  }

  ASSERT_TRUE(app.driver.tap("Tab 8"));
  auto opened = std::dynamic_pointer_cast<TabPage>(list->navigationController()->topViewController());
  ASSERT_NE(opened, nullptr);
  // Tab 8 is the eighth page, so its id is 101 + 7.
  EXPECT_EQ(opened->tab_id, 108);
  // Opening a row clears its selection. The second tap on the same row below must then open it
  // again.
  EXPECT_FALSE(list->tblView->indexPathForSelectedRow().has_value());
  // Back at the list, the row opens again.
  ASSERT_TRUE(app.driver.goBack());
  ASSERT_TRUE(app.driver.tap("Tab 8"));
  // The same object as before: the list holds its screens and does not build new ones for each
  // tap.
  EXPECT_EQ(list->navigationController()->topViewController(), opened);
}

TEST_F(TabBarLayout, TabletMoreBackgroundComesFromTheCacheAndAFailedOneStillClearsTheTable) {
  // The cached case needs no request, the other two make one each, and in all three the table ends
  // up clear with a background view.
  struct Case {
    const char* name;
    bool cached;
    bool missing;
  } cases[] = {{"cached", true, false}, {"downloaded", false, false}, {"missing on the server", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Business app;
    app.settings["moreTabBackgroundForiPad"] = c.missing ? "gone.png" : kSmallPng;
    app.useTabs(8);
    // The cache is keyed by the full address, so this has to be built exactly as the app builds
    // it.
    std::string address =
        app.fixture.server().baseUrl() + "/uploads/images/101/xtra_imgs/" + (c.missing ? "gone.png" : kSmallPng);
    // The cache outlasts a Business. Without this, the "downloaded" case would find the picture
    // that the "cached" case had put there and make no request.
    AMCache::deleteFromCache(address);
    if (c.cached) {
      std::ifstream in(app.fixture.fixtures() / "static/uploads/images/101/xtra_imgs" / kSmallPng, std::ios::binary);
      AMCache::writeDataToCache(address, platform::Data(std::istreambuf_iterator<char>(in), {}));
    }
    app.start(true);
    auto list = app.root->moreTableViewController();
    ASSERT_NE(list, nullptr);
    // Asking for the view loads it without a tap on "More".
    list->view();
    // A background view is set even when the download fails, so this wait ends for the missing
    // picture too; the image inside tells the two outcomes apart.
    ASSERT_TRUE(waitFor([&] { return list->tblView->backgroundView() != nullptr; }));
    auto background = std::dynamic_pointer_cast<platform::ImageView>(list->tblView->backgroundView());
    EXPECT_EQ(background->image == nullptr, c.missing);
    EXPECT_EQ(list->tblView->backgroundColor, platform::Color::clear());
    // Stays true for the missing picture as well, so it does not say that a picture arrived.
    EXPECT_TRUE(list->imageToLoad);
    // The server counts by path, so the host is stripped from the address. The missing picture
    // counts 1, because it was asked for once and not retried.
    EXPECT_EQ(app.fixture.count(platform::Url::parse(address)->path), c.cached ? 0u : 1u);
    // Only a picture is kept.
    EXPECT_EQ(AMCache::loadDataFromCache(address).has_value(), !c.missing);
  }
}

TEST_F(TabBarLayout, TabletMoreListIconsComeFromTheScreenTheCacheOrADownload) {
  Business app;
  app.useTabs(10);
  app.start(true);
  auto list = app.root->moreTableViewController();
  ASSERT_NE(list, nullptr);
  // Ten tabs less the six on the bar.
  ASSERT_EQ(list->viewControllers.size(), 4u);
  std::string iconBase = app.fixture.server().baseUrl() + "/uploads/tab_icons/";
  // A reference to the list's own screens. Their icons and addresses are set before "More" is
  // tapped, because the rows look at them when they are built.
  auto& screens = list->viewControllers;
  // Row 0 has its own icon; row 1 a cached one; row 2 must download it;
  // row 3 has neither icon nor address and starts nothing.
  std::ifstream in(app.fixture.fixtures() / "static/uploads/tab_icons/icon_star.png", std::ios::binary);
  platform::Data star(std::istreambuf_iterator<char>(in), {});
  screens[0]->tabBarItem()->image = platform::Image::fromData(star);
  setConnectionURL(*screens[0], "");
  setConnectionURL(*screens[1], iconBase + "cached.png");
  AMCache::writeDataToCache(iconBase + "cached.png", star);
  setConnectionURL(*screens[2], iconBase + "icon_star.png");
  // Makes sure row 2 really has to download, even if an earlier run left the icon in the cache.
  AMCache::deleteFromCache(iconBase + "icon_star.png");
  setConnectionURL(*screens[3], "");

  ASSERT_TRUE(app.driver.tap("More"));
  // Lays out first, so that the row exists and shows its current icon. It returns a value, so it
  // cannot use ASSERT; a missing row is recorded as a failure and given back as no icon.
  auto iconAt = [&](int row) -> std::shared_ptr<platform::Image> {
    app.driver.window()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<MoreTableCellViewiPad>(list->tblView->cellForRowAtIndexPath({0, row}));
    EXPECT_NE(cell, nullptr) << "row " << row;
    return cell ? cell->iconImage->image : nullptr;
  };
  EXPECT_NE(iconAt(0), nullptr);
  // Row 1 is not checked at this point: its cached icon is decoded on another thread and may or
  // may not have arrived.
  EXPECT_EQ(iconAt(2), nullptr);
  EXPECT_EQ(iconAt(3), nullptr);
  // The cached one is decoded on a worker, the missing one downloaded.
  ASSERT_TRUE(waitFor([&] { return screens[1]->tabBarItem()->image && screens[2]->tabBarItem()->image; }));
  // The wait above looks at the tab bar items; this lets the rest of the queued work finish before
  // the rows are read.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_NE(iconAt(1), nullptr);
  EXPECT_NE(iconAt(2), nullptr);
  // The downloaded icon is also kept, under its full address.
  EXPECT_TRUE(AMCache::loadDataFromCache(iconBase + "icon_star.png").has_value());
  // One download, for row 2 only.
  EXPECT_EQ(app.fixture.count("/uploads/tab_icons/icon_star.png"), 1u);
  EXPECT_EQ(app.fixture.count("/uploads/tab_icons/cached.png"), 0u);
  EXPECT_EQ(screens[3]->tabBarItem()->image, nullptr);
}

// An icon on the tablet's More list takes its row's text colour: a black
// icon on a dark row could not be seen.
TEST_F(TabBarLayout, TabletMoreListIconsTakeTheirRowsTextColour) {
  Business app;
  app.settings["OddRowColor"] = "2A0A3A";
  app.settings["EvenRowColor"] = "E8E0F0";
  app.settings["UseTextColors"] = "YES";
  app.settings["OddRowTextColor"] = "FFFFFF";
  app.settings["EvenRowTextColor"] = "2A0A3A";
  app.useTabs(10);
  app.start(true);
  auto list = app.root->moreTableViewController();
  ASSERT_NE(list, nullptr);
  std::ifstream in(app.fixture.fixtures() / "static/uploads/tab_icons/icon_star.png", std::ios::binary);
  platform::Data star(std::istreambuf_iterator<char>(in), {});
  for (int row : {0, 1}) {
    // The same picture for both rows, so that a difference in colour can only come from the row.
    list->viewControllers[static_cast<std::size_t>(row)]->tabBarItem()->image = platform::Image::fromData(star);
    setConnectionURL(*list->viewControllers[static_cast<std::size_t>(row)], "");
  }
  ASSERT_TRUE(app.driver.tap("More"));
  app.driver.window()->layoutIfNeeded();
  // Row 0 takes the odd text colour FFFFFF, row 1 the even one 2A0A3A.
  const platform::Image::Pixel expected[] = {{255, 255, 255, 255}, {0x2A, 0x0A, 0x3A, 255}};
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<MoreTableCellViewiPad>(list->tblView->cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr);
    auto icon = cell->iconImage->image;
    ASSERT_NE(icon, nullptr);
    // The first fully opaque pixel is compared. Partly transparent ones at the edges of the shape
    // are passed over, since their values can be blended. Both loops stop as soon as one is found.
    std::optional<platform::Image::Pixel> opaque;
    for (int y = 0; y < icon->pixelHeight() && !opaque; ++y)
      for (int x = 0; x < icon->pixelWidth() && !opaque; ++x)
        if (icon->pixelAt(x, y).a == 255) opaque = icon->pixelAt(x, y);
    // Without an opaque pixel there would be nothing to compare, and an icon drawn empty would
    // pass unnoticed.
    ASSERT_TRUE(opaque);
    EXPECT_EQ(*opaque, expected[row]);
  }
}

// Without a background picture the tablet's More list shows its rows'
// colour below its last row, down to the tab bar: no white block.
TEST_F(TabBarLayout, TabletMoreListWithoutAPictureKeepsItsColourBelowItsRows) {
  Business app;
  app.settings["OddRowColor"] = "2A0A3A";
  app.settings["EvenRowColor"] = "3A1A4A";
  // Three rows, few enough to leave most of the table empty below them.
  app.useTabs(9);
  app.start(true);
  ASSERT_TRUE(app.driver.tap("More"));
  // The test reads pixels of the drawn window, because the colour below the last row belongs to no
  // cell that could be asked for it.
  auto shot = platform::Renderer(1).render(*app.driver.window());
  ASSERT_NE(shot, nullptr);
  // Three rows of 44 points from y 64; the tab bar begins at y 975.
  for (int y : {64 + 3 * 44 + 20, 600, 960}) {
    SCOPED_TRACE(y);
    // The heights are 216, which is 20 points below the last row, then 600, then 960, which is 15
    // above the tab bar. All three must show the odd row's colour 2A0A3A.
    EXPECT_EQ(shot->pixelAt(384, y), (platform::Image::Pixel{0x2A, 0x0A, 0x3A, 255}));
  }
}

TEST_F(TabBarLayout, ClosingTheTabletMoreListCancelsItsIconDownloads) {
  Business app;
  app.useTabs(8);
  app.start(true);
  auto list = app.root->moreTableViewController();
  ASSERT_NE(list, nullptr);
  std::string address = app.fixture.server().baseUrl() + "/uploads/tab_icons/slow.png";
  // The two seconds keep both downloads running while the list is closed; a quick answer could
  // finish before the cancel.
  app.fixture.server().setFault("/uploads/tab_icons/slow.png", zvserver::Fault::delayed(std::chrono::milliseconds(2000)));
  for (auto& screen : list->viewControllers) setConnectionURL(*screen, address);
  list->view();
  list->tblView->layoutIfNeeded();
  // One operation for each of the two rows, although both ask for the same address.
  ASSERT_EQ(list->downloadImagesArray.size(), 2u);
  // A copy, because viewDidUnload() empties the list's own array and the operations have to be
  // followed beyond that.
  auto queued = list->downloadImagesArray;

  list->viewDidUnload();
  EXPECT_TRUE(list->downloadImagesArray.empty());
  for (const auto& operation : queued) EXPECT_TRUE(operation->isCancelled());
  // Cancelling marks an operation at once, but it finishes later. Waiting for that, and then for
  // the queued work, gives a late icon its chance to arrive before the screens are checked.
  ASSERT_TRUE(waitFor([&] {
    return std::all_of(queued.begin(), queued.end(), [](const auto& op) { return op->isFinished(); });
  }));
  platform::RunLoop::main().runUntilIdle();
  for (auto& screen : list->viewControllers) EXPECT_EQ(screen->tabBarItem()->image, nullptr);
}

// A tab bar keeps six tabs on the tablet and four on the phone. A grid keeps one fewer than its
// visible columns, so 4 columns list from index 3 and 3 columns from index 2. With no column count
// the tablet's grid starts at 5 and the phone's at 0.
TEST_F(TabBarLayout, MoreListStartsWhereTheTabsWithAPlaceOfTheirOwnEnd) {
  struct Case {
    const char* name;
    bool tablet;
    bool grid;
    std::optional<int> columns;
    std::size_t firstListed;
  } cases[] = {
      {"tablet tab bar", true, false, std::nullopt, 6},  {"phone tab bar", false, false, std::nullopt, 4},
      {"tablet grid", true, true, 4, 3},                 {"tablet grid without columns", true, true, std::nullopt, 5},
      {"phone grid", false, true, 3, 2},                 {"phone grid without columns", false, true, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    // The store is shared, so every case sets this key; an empty value stands for a count that was
    // not given and wipes out the one from the case before.
    ObjectStore::objectStore().setObject(c.columns ? std::any(*c.columns) : std::any(), "numberOfVisibleColumns");
    // No launch here: the method is handed its screens directly, so the device, the column count
    // and the layout flag are all it is given to decide by.
    auto root = RootViewController::create();
    root->isPremiumDeisgn = c.grid;
    RootViewController::ScreenList screens;
    for (int i = 0; i < 9; ++i) {
      auto page = std::make_shared<TabPage>();
      page->setTitle("Tab " + std::to_string(i + 1));
      // Containers give up their screen to the list.
      screens.push_back(i % 2 ? std::static_pointer_cast<platform::ViewController>(page)
                              : std::make_shared<platform::NavigationController>(page));
    }
    // The screens at even indexes are wrapped in a navigation controller and the others are bare,
    // so both kinds end up in the list.
    auto list = root->getMoreTableViewControllerTab(screens);
    // For the tablet's tab bar this is 9 - 6 = 3, and the first one listed is Tab 7.
    ASSERT_EQ(list->viewControllers.size(), 9 - c.firstListed);
    EXPECT_EQ(list->viewControllers.front()->title(), "Tab " + std::to_string(c.firstListed + 1));
    // Every entry must be the page itself. A navigation controller left in the list would be
    // pushed onto another one when its row is opened.
    for (const auto& screen : list->viewControllers) EXPECT_TRUE(std::dynamic_pointer_cast<TabPage>(screen));
  }
}

// --- the mailing-list question

TEST_F(TabBarLayout, MailingListQuestionIsAskedOnlyWhenTheBusinessWantsItAndOnce) {
  // A null prompt stands for the number 1 in place of the text "1"; both must switch the question
  // on. Each "not asked" case changes one condition of the first case.
  struct Case {
    const char* name;
    const char* prompt;
    const char* tabId;
    bool hasTab;
    bool askedBefore;
    bool asked;
  } cases[] = {
      {"asked", "1", "500", true, false, true},
      {"number 1 in the settings", nullptr, "500", true, false, true},
      {"prompt off", "0", "500", true, false, false},
      {"tab id 0", "1", "0", true, false, false},
      {"no mailing-list tab", "1", "500", false, false, false},
      {"asked before", "1", "500", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is stored in the user defaults, so a case that asked would silence the ones after
    // it.
    UserDefaults::standard().removeObjectForKey("promptedForMailingList");
    Business app;
    if (c.prompt)
      app.settings["MailingListPrompt"] = c.prompt;
    else
      app.settings["MailingListPrompt"] = 1;
    app.useTabs(3, c.hasTab ? 1 : -1);
    // useTabs() writes 500, so another id is patched into the file before the start. The mailing
    // list is at index 1 because it was placed before the second page.
    if (c.hasTab && std::string(c.tabId) != "500") {
      Value tabs = Value::parse(std::ifstream(app.fixture.fixtures() / "demo" / "tabs.json"));
      tabs[1]["tab_id"] = c.tabId;
      app.fixture.writeFixture("demo/tabs.json", tabs.dump());
    }
    if (c.askedBefore) UserDefaults::standard().setBool("promptedForMailingList", true);
    app.start();
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), c.asked ? 1u : 0u);
    // What a later launch readies its words for, from what this start stored.
    EXPECT_FALSE(RootViewController::mayAskForMailingList());
    if (!c.asked) {
      // A question that was not asked must not be marked as asked, or switching the prompt on
      // later would have no effect.
      EXPECT_EQ(UserDefaults::standard().boolForKey("promptedForMailingList"), c.askedBefore);
      continue;
    }
    // Takes the flag away for one check, to show that it alone was holding the question back, and
    // puts it back because the restart below depends on it.
    UserDefaults::standard().removeObjectForKey("promptedForMailingList");
    EXPECT_TRUE(RootViewController::mayAskForMailingList());
    UserDefaults::standard().setBool("promptedForMailingList", true);
    EXPECT_EQ(alerts[0]->title, "Mailing List");
    EXPECT_EQ(alerts[0]->message, "Would you like to join our mailing list?");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex), "Yes");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->firstOtherButtonIndex()), "No");
    // The alert carries the mailing-list tab's id as its tag.
    EXPECT_EQ(alerts[0]->tag, 500);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("promptedForMailingList"));
    ASSERT_TRUE(app.driver.pressAlertButton("No"));
    // "No" leaves the first tab selected.
    EXPECT_EQ(app.root->tabBarController->selectedIndex(), 0);

    // The next start does not ask again.
    app.shell->app->reloadEverything();
    // The same app loads its configuration again with the prompt still on, so the stored flag is
    // what keeps the alert away.
    ASSERT_TRUE(app.shell->loadConfiguration());
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    platform::AlertView::discardAll();
  }
}

TEST_F(TabBarLayout, YesOpensTheMailingListTab) {
  // The positions cover a tab on the bar and one under "More" for both devices. Six pages and the
  // mailing list make seven tabs, which still fit the tablet's bar; nine pages and the mailing
  // list make ten, which do not.
  struct Case {
    const char* name;
    bool tablet;
    int tabs;
    int mailingAt;
  } cases[] = {
      {"phone, on the bar", false, 3, 2},
      {"phone, under More", false, 6, 5},
      {"tablet, on the bar", true, 6, 3},
      {"tablet, seven tabs", true, 6, 6},
      {"tablet, under More", true, 9, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AlertView::discardAll();
    UserDefaults::standard().removeObjectForKey("promptedForMailingList");
    Business app;
    app.settings["MailingListPrompt"] = "1";
    app.useTabs(c.tabs, c.mailingAt);
    app.start(c.tablet);
    // The position was stored while the tabs were built, before the answer is given.
    EXPECT_EQ(UserDefaults::standard().integerForKey(kMailingListTabID), c.mailingAt);
    ASSERT_TRUE(app.driver.pressAlertButton("Yes"));
    auto tabs = app.root->tabBarController;
    auto list = app.root->moreTableViewController();
    if (c.tablet && list) {
      // Index 6 is the "More" place after the six tabs on the bar. The mailing list, at position
      // 7, is the second row of the list behind it.
      EXPECT_EQ(tabs->selectedIndex(), 6);
      auto navigation = list->navigationController();
      EXPECT_EQ(navigation->topViewController(), list);  // the row opens half a second later
      // Moves the run loop on by just the delay, after which the screen must be on top of the
      // list.
      platform::RunLoop::main().advance(platform::Duration(0.5));
      EXPECT_TRUE(std::dynamic_pointer_cast<MailingListStandIn>(navigation->topViewController()));
      continue;
    }
    // On the phone the index runs over all tabs, including those under "More", so position 5 is
    // selected directly although the bar shows only four.
    EXPECT_EQ(tabs->selectedIndex(), c.mailingAt);
    // The tab asks for a navigation controller, so the mailing-list screen is found on top of one.
    auto selected = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<MailingListStandIn>(selected->topViewController()));
  }
}

TEST_F(TabBarLayout, YesWithAMailingListPositionOutsideTheTabsOpensNothing) {
  struct Case {
    const char* name;
    bool tablet;
    // No value means that the key is removed before the start.
    std::optional<long long> stored;
  } cases[] = {
      {"phone, past the tabs", false, 7},     {"phone, negative", false, -1},
      {"phone, never stored", false, {}},     {"tablet, past the More list", true, 40},
      {"tablet, negative", true, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AlertView::discardAll();
    UserDefaults::standard().removeObjectForKey("promptedForMailingList");
    Business app;
    app.settings["MailingListPrompt"] = "1";
    // The mailing-list class is not built in this configuration: its tab is
    // skipped and the position stored is whatever an older build left.
    TabScreenRegistry::remove("MailingListViewController");
    // The mailing-list tab is still in the configuration, so the question is still asked even
    // though no screen can be built for it.
    app.useTabs(c.tablet ? 9 : 6, 2);
    if (c.stored)
      UserDefaults::standard().setInteger(kMailingListTabID, *c.stored);
    else
      UserDefaults::standard().removeObjectForKey(kMailingListTabID);
    app.start(c.tablet);
    ASSERT_TRUE(app.driver.pressAlertButton("Yes"));
    // Longer than the half second the tablet waits before opening a row, so a delayed opening
    // would have happened by the time of the check.
    platform::RunLoop::main().advance(platform::Duration(1.0));
    EXPECT_EQ(app.root->tabBarController->selectedIndex(), 0);
  }
}

// --- the tab bar's ad banner

TEST_F(TabBarLayout, AdBannerSitsAboveTheTabBarAndCentresTheAdItGets) {
  // The same y is expected before and after the ad arrives: the banner keeps its top edge and
  // changes its width, height and x.
  struct Case {
    bool tablet;
    double y;
  } cases[] = {{false, 361}, {true, 905}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tablet ? "tablet" : "phone");
    Business app;
    app.settings["AdWhirlID"] = "ad-key-123";
    app.useTabs(3);
    app.start(c.tablet);
    auto banner = std::dynamic_pointer_cast<platform::AdBannerView>(app.root->adView);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->superview(), app.root->tabBarController->view());
    EXPECT_EQ(banner->frame().y(), c.y);
    // Both side margins stretch, which keeps the banner centred when the width changes.
    EXPECT_EQ(banner->autoresizingMask,
              platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin);
    // The root is what presents the page behind an ad.
    EXPECT_EQ(banner->delegate()->viewControllerForPresentingModalView(*banner), app.root);

    platform::AdBannerView::deliverAd("Harbour tours", platform::Size{300, 40});
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(banner->applicationKey(), "ad-key-123");
    // The new frame is read only after this time has passed, when the banner has come to rest.
    platform::RunLoop::main().advance(platform::Duration(0.7));
    double width = app.root->view()->bounds().width();
    // Centred on the root's width: a view 320 wide would put the 300-wide ad at x 10.
    EXPECT_EQ(banner->frame(), platform::Rect((width - 300) / 2, c.y, 300, 40));

    // Hiding only switches the flag, so the same banner can be shown again.
    app.root->hideAdView();
    EXPECT_TRUE(banner->hidden);
    app.root->showAdView();
    EXPECT_FALSE(banner->hidden);
  }
}

TEST_F(TabBarLayout, NoAdIdentifierNoBanner) {
  Business app;
  app.settings["AdWhirlID"] = "";
  app.useTabs(3);
  app.start();
  // Without an identifier no banner is made, so code using adView has to expect null; the call at
  // the end checks that hiding copes with it.
  EXPECT_EQ(app.root->adView, nullptr);
  EXPECT_TRUE(app.driver.findAllOfClass("AdBannerView").empty());
  app.root->hideAdView();  // nothing to hide
}

}  // namespace
}  // namespace zv
