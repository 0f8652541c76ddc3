// The grid home on its own: where the menu goes, the header picture and
// its tint, the background from the feed, a failed feed, web tabs that
// leave for the browser and the mailing-list answer.
#include "app/ZAHomeViewController.h"

#include <gtest/gtest.h>

#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/ui/AlertView.h"

namespace zv {
namespace {

using platform::Rect;
using platform::UserDefaults;
using platform::Value;

// Nothing is expected to answer on port 1 of the loopback address, so the home has no feed here.
// The menu has to come from the stored settings alone.
TEST(GridHome, TheMenuGoesToTheEdgeTheSettingsName) {
  ContentRequest::setBaseAddress("http://127.0.0.1:1");
  struct Case {
    std::optional<std::string> position;
    int edge;
  };
  // An empty position and a missing one both end at the bottom edge, the same as "3".
  for (Case c : {Case{"0", ZAOverlayMenuView::Left}, Case{"2", ZAOverlayMenuView::Right},
                 Case{"1", ZAOverlayMenuView::Top}, Case{"3", ZAOverlayMenuView::Bottom},
                 Case{"", ZAOverlayMenuView::Bottom}, Case{std::nullopt, ZAOverlayMenuView::Bottom}}) {
    Value settings = Value::object();
    // The key is left out altogether for the last case, which keeps "absent" apart from "empty".
    if (c.position) settings["premium_navigation_position"] = *c.position;
    UserDefaults::standard().setObject("settings", settings);
    auto home = ZAHomeViewController::create();
    // Called for its side effect: asking for the view loads it, and loading builds the menu. The
    // settings must be stored before this.
    home->view();
    EXPECT_EQ(home->overlayMenu->position(), c.edge) << c.position.value_or("(absent)");
  }
}

// Follows one failing request from start to end: both waiting signs are on right after the view
// loads, and both are off once the download is gone.
TEST(GridHome, AFailedFeedStopsTheSpinnerAndTheNetworkIndicator) {
  ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto home = ZAHomeViewController::create();
  home->view();
  ASSERT_TRUE(home->activityIndicatorView_);
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  // Turns the main run loop until the request is dropped, for at most 20 seconds. It is an ASSERT
  // because the checks below mean nothing while the request is still running.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !home->activeDownload; }, platform::Duration(20.0)));
  EXPECT_FALSE(home->activityIndicatorView_);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_FALSE(home->hasFinishedLoading);
  // The menu does not depend on the feed.
  EXPECT_TRUE(home->overlayMenu->superview());
}

// Serves the home a feed from a local test server. The two image queues and the server's address
// are set up before a test creates its home.
class GridHomeFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    low->setMaxConcurrentOperationCount(2);
    ObjectStore::objectStore().setObject(low, ImageQueues::kLowPriorityQueue);
    ObjectStore::objectStore().setObject(high, ImageQueues::kHighPriorityQueue);
    ContentRequest::setBaseAddress(fixture.server().baseUrl());
    UserDefaults::standard().setString("appCode", "lighthouse");
  }
  void TearDown() override {
    // Lets the high priority queue finish and then empties the main run loop, so that work posted
    // back to the main thread runs while the fixture's members still exist.
    high->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }
  // Feed and settings are written first because loading the view reads them. The wait ends when
  // the spinner goes, which also happens after a failed feed, so a returned home does not prove
  // that the feed arrived.
  std::shared_ptr<ZAHomeViewController> loadHome(const std::string& feed, Value settings = Value::object()) {
    fixture.writeFixture("lighthouse/home.json", feed);
    UserDefaults::standard().setObject("settings", settings);
    auto home = ZAHomeViewController::create();
    home->view();
    // EXPECT, not ASSERT: the fatal form returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !home->activityIndicatorView_; },
                                                   platform::Duration(20.0)));
    return home;
  }
  std::string picture(const std::string& name) { return fixture.server().baseUrl() + "/uploads/images/303/" + name; }

  // Declared before the queues, so it is destroyed after them.
  zvtest::AppTestServer fixture{"lighthouse"};
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
};

// The picture is checked right after loadHome, with no further wait, so the spinner must stay
// until the background is set. The view is one point taller than the picture, 461 against 460.
TEST_F(GridHomeFeed, AnImageAddressBecomesTheBackground) {
  auto home = loadHome(R"([{"image": ")" + picture("dawn.png") + R"("}])");
  ASSERT_TRUE(home->imgBackground->image);
  EXPECT_FALSE(home->imgBackground->hidden);
  EXPECT_EQ(home->imgBackground->frame(), Rect(0, 0, 320, 461));
  EXPECT_EQ(home->imgBackground->image->size(), (platform::Size{320, 460}));
}

TEST_F(GridHomeFeed, NoImageHidesTheBackground) {
  auto home = loadHome(R"([{"image": ""}])");
  EXPECT_TRUE(home->imgBackground->hidden);
}

// Unlike an empty address, one that fails to load does not hide the view; it stays visible with no
// picture in it.
TEST_F(GridHomeFeed, APictureThatDoesNotComeLeavesTheBackgroundAsItWas) {
  auto broken = loadHome(R"([{"image": ")" + picture("missing.png") + R"("}])");
  EXPECT_FALSE(broken->imgBackground->hidden);
  EXPECT_FALSE(broken->imgBackground->image);
}

// The 120 point picture is shown 60 high, while the 44 point one keeps its 44. The opacity setting
// is a percentage in text: "50" gives an alpha of 0.5.
TEST_F(GridHomeFeed, TheHeaderPictureShowsHalfItsHeightUnderItsTint) {
  struct Case {
    std::string file;
    double height;
    std::string opacity;
    double alpha;
  };
  // header.png is 44 high, home_header.png 120.
  for (Case c : {Case{"header.png", 44, "50", 0.5}, Case{"home_header.png", 60, "0", 0}}) {
    auto home = loadHome(R"([{"image": ""}])", Value{{"header_src", picture(c.file)},
                                                     {"header_tint", "5A3418"},
                                                     {"header_tint_opacity", c.opacity}});
    auto header = home->navigationImageView;
    // The header view letting go of its delegate serves as the sign that loading is over; the
    // frame is checked after that.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return header->delegate.expired(); },
                                                   platform::Duration(20.0)));
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, c.height)) << c.file;
    auto& siblings = home->view()->subviews();
    auto it = std::find(siblings.begin(), siblings.end(), header);
    // The tint is the sibling right after the header picture, which puts it directly above the
    // picture in drawing order.
    ASSERT_NE(it + 1, siblings.end());
    EXPECT_EQ((*(it + 1))->frame(), header->frame());
    EXPECT_DOUBLE_EQ((*(it + 1))->alpha, c.alpha) << c.file;
  }
}

TEST(GridHomeTabs, WebTabsForTheBrowserLeaveAndTheMailingListAnswerOpensItsTab) {
  zvtest::AppTestServer fixture{"lighthouse"};
  WebViewController::registerClass();
  Value tabs = Value::parse(R"([
    {"ViewController": "WebViewController", "TabLabel": "Shop", "tab_id": "51", "URL": "https://shop.example/",
     "openInSafari": "YES"},
    {"ViewController": "WebViewController", "TabLabel": "Join", "tab_id": "52", "URL": "https://join.example/"}
  ])");
  zvtest::LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  // Stored after the configuration has loaded, so that these two tabs are the ones looked up
  // below.
  UserDefaults::standard().setObject("tabs", tabs);
  auto home = shell.root()->homeViewController;
  ASSERT_TRUE(home);

  home->moveToController("51");
  EXPECT_FALSE(home->containerMasterViewController);
  ASSERT_FALSE(platform::Application::shared().openedUrls().empty());
  EXPECT_EQ(platform::Application::shared().openedUrls().back().url, "https://shop.example/");

  // An id that matches no tab opens nothing.
  home->moveToController("99");
  EXPECT_FALSE(home->containerMasterViewController);

  auto alert = std::make_shared<platform::AlertView>("Mailing List", "Would you like to join our mailing list?", home,
                                                      "Yes", std::vector<std::string>{"No"});
  // The alert's tag carries the id of the tab to open, here "Join".
  alert->tag = 52;
  alert->show();
  // "No" is the other button and "Yes" is the cancel button, so it is the cancel index that opens
  // the tab.
  alert->userPressButton(alert->firstOtherButtonIndex());
  EXPECT_FALSE(home->containerMasterViewController);
  alert = std::make_shared<platform::AlertView>("Mailing List", "", home, "Yes", std::vector<std::string>{"No"});
  alert->tag = 52;
  alert->show();
  alert->userPressButton(alert->cancelButtonIndex);
  ASSERT_TRUE(home->containerMasterViewController);
  EXPECT_EQ(home->containerMasterViewController->titleText, "Join");
}

}  // namespace
}  // namespace zv
