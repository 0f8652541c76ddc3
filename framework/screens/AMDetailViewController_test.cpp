/*
 * Runs a small detail screen against a test content server and checks the requests it sends, the
 * hooks it calls, the data it keeps and what lands in the cache. Asking a screen for view() runs
 * its viewDidLoad, which names the feed and starts the load. The tests then turn the run loop
 * until a hook count rises or activeDownload is unset. Cached replies are found by request URL, so
 * the address a test builds must match the screen's own, and tests that loop over cases delete the
 * stored copy between them.
 */
#include "framework/screens/AMDetailViewController.h"

#include <gtest/gtest.h>

#include "framework/content/AMCache.h"
#include "framework/testing/BasesTestServer.h"
#include "platform/foundation/Log.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/Golden.h"
#include "testing/TestEnvironment.h"

using zv::AMCache;
using zv::AMDetailViewController;
using zv::ContentRequest;

namespace {

// How often a screen's hooks ran. A test waits for detail to reach a number, which tells a
// delivered reply from a failed load, since a failure leaves detail as it was.
struct Calls {
  int master = 0;
  int detail = 0;
};

// A detail screen as the features write them: it names its feed in
// viewDidLoad and counts the hooks.
class TestDetailScreen : public AMDetailViewController {
 public:
  ZV_CLASS_NAME(TestDetailScreen, AMDetailViewController)
  explicit TestDetailScreen(std::string id, unsigned expiry = ContentRequest::kDefaultCacheExpiry)
      : id_(std::move(id)), expiry_(expiry) {}

  // The feed fields are set before the base call because the base starts the load at once when
  // feedURL is set. With an empty id they stay unset, so a test can build a screen that loads
  // nothing or fill in the fields itself.
  void viewDidLoad() override {
    cacheExpiry = expiry_;
    if (!id_.empty()) {
      feedArgs = ContentRequest::standardArgs(5);
      (*feedArgs)["id"] = id_;
      feedURL = ContentRequest::address("item");
    }
    AMDetailViewController::viewDidLoad();
  }
  void populateFromMaster() override { ++calls->master; }
  void populateFromDetail() override {
    ++calls->detail;
    // The label is made on the first reply and kept, so a refresh changes its text instead of
    // stacking a second label over the first.
    if (!titleLabel) {
      titleLabel = std::make_shared<platform::Label>(platform::Rect(10, 10, 300, 30));
      view()->addSubview(titleLabel);
    }
    titleLabel->text = platform::stringValue(detailData, "title");
  }

  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  std::shared_ptr<platform::Label> titleLabel;

 private:
  std::string id_;
  unsigned expiry_;
};

class AMDetailViewControllerTest : public zvtest::BasesTestServer {
 protected:
  // The address under which the screen's reply is stored. It has to use the same standardArgs(5)
  // and id as TestDetailScreen::viewDidLoad; any difference would make the cache checks look up
  // another entry.
  std::string itemURL(const std::string& id) const {
    auto args = ContentRequest::standardArgs(5);
    args["id"] = id;
    return ContentRequest::feedURL("item", args);
  }
  // Waits on activeDownload rather than on a hook count, because it is unset after a failed load
  // too, when populateFromDetail never runs.
  bool loadEnded(const std::shared_ptr<TestDetailScreen>& screen) {
    return runUntil([&] { return !screen->activeDownload; });
  }
};

}  // namespace

TEST_F(AMDetailViewControllerTest, LoadsItemWithTheContentRequestConventions) {
  platform::Bundle::mainBundle()->setInfoValue("CFBundleName", "ZembraVaru");
  platform::Bundle::mainBundle()->setInfoValue("CFBundleVersion", "2.1");
  auto screen = std::make_shared<TestDetailScreen>("42");
  screen->view();
  // The request is under way but the run loop has not turned yet, so the indicator must still be
  // spinning here.
  EXPECT_TRUE(screen->activityIndicator->isAnimating());
  ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; }));

  EXPECT_EQ(platform::stringValue(screen->detailData, "title"), "Harbour tour");
  EXPECT_EQ(screen->calls->master, 1);
  EXPECT_TRUE(screen->hasFinishedLoading);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_TRUE(screen->connectionURL.empty());

  auto requests = server.requestsTo("/iphone/item.php");
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.queryValue("app_code"), "basestest");
  EXPECT_EQ(r.queryValue("tab_id"), "5");
  EXPECT_EQ(r.queryValue("device"), "iphone");
  EXPECT_EQ(r.queryValue("version"), "4");
  EXPECT_EQ(r.queryValue("id"), "42");
  EXPECT_EQ(r.header("User_Agent"), "ZembraVaru/2.1 (Phone; Linux/6.1)");

  // Stored under the request URL, so the next opening is served from it.
  EXPECT_TRUE(AMCache::cachedDataExists(itemURL("42")));
  auto& refresh = screen->navigationItem()->rightBarButtonItem;
  ASSERT_TRUE(refresh);
  EXPECT_TRUE(refresh->enabled);
}

TEST_F(AMDetailViewControllerTest, BuildsTheRequestURLFromArgumentsOrTheRowId) {
  struct Case {
    std::optional<ContentRequest::Args> args;
    platform::Value row;
    const char* url;
  } cases[] = {
      {std::nullopt, {{"id", 42}}, "http://h/iphone/item.php?id=42"},
      {std::nullopt, {{"id", "a b&c/é"}}, "http://h/iphone/item.php?id=a%20b%26c%2F%C3%A9"},
      {std::nullopt, platform::Value::object(), "http://h/iphone/item.php?id="},
      {ContentRequest::Args{{"tab_id", "5"}, {"app_code", "x"}, {"id", "7"}},
       platform::Value::object(),
       "http://h/iphone/item.php?app_code=x&id=7&tab_id=5"},
      {ContentRequest::Args{}, {{"id", 42}}, "http://h/iphone/item.php"},
  };
  // The id 42 is a number in the row and still becomes "id=42". In "a b&c/é" the space, & and /
  // are escaped and é becomes its two UTF-8 bytes, %C3%A9. Arguments given as tab_id, app_code, id
  // come out in name order. Set but empty arguments give no query at all, even though the row has
  // an id.
  for (const auto& c : cases) {
    // The view is never asked for, so viewDidLoad does not run and no request is sent; detailURL
    // works from the three fields alone.
    auto screen = std::make_shared<TestDetailScreen>("");
    screen->feedURL = "http://h/iphone/item.php";
    screen->feedArgs = c.args;
    screen->masterData = c.row;
    EXPECT_EQ(screen->detailURL(), c.url);
  }
}

TEST_F(AMDetailViewControllerTest, ServesFreshCacheWithoutRequestAndKeepsItsAge) {
  const std::string url = itemURL("42");
  AMCache::writeDataToCacheUsingString(url, R"([{"id":"42","title":"Cached tour"}])");
  // Moves the clock 1000 seconds on, so the stored copy has an age that can be told from a newly
  // written one.
  platform::RunLoop::main().advance(platform::Duration(1000.0));

  auto screen = std::make_shared<TestDetailScreen>("42");
  screen->view();
  // Served inside viewDidLoad, before any loop turn.
  EXPECT_EQ(screen->calls->detail, 1);
  EXPECT_EQ(platform::stringValue(screen->detailData, "title"), "Cached tour");
  EXPECT_FALSE(screen->activeDownload);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(requestCount("/iphone/item.php"), 0u);
  // Cache writes may still be pending, so they are waited for before the age is read. An age of at
  // least 1000 proves that serving the copy did not write it again, which would have made an old
  // reply look new.
  AMCache::waitForWrites();
  EXPECT_GE(AMCache::ageOf(AMCache::getCacheFilePath(url)).value_or(0), 1000);

  // Once older than its lifetime the copy is fetched again.
  platform::RunLoop::main().advance(platform::Duration(double(ContentRequest::kDefaultCacheExpiry)));
  // The copy is now 1000 seconds older than the default lifetime, so this load may not use it even
  // though loadData() allows the cache.
  screen->loadData();
  ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 2; }));
  EXPECT_EQ(platform::stringValue(screen->detailData, "title"), "Harbour tour");
  EXPECT_EQ(requestCount("/iphone/item.php"), 1u);
}

TEST_F(AMDetailViewControllerTest, EmptyReplyGivesNoDataErrorAndIsCached) {
  auto screen = std::make_shared<TestDetailScreen>("7");
  screen->view();
  ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; }));
  // An empty list is a valid reply: populateFromDetail is called with an error value in
  // detailData, and the reply is stored like one with an item. A failed load does neither.
  EXPECT_EQ(screen->detailData, AMDetailViewController::errorDict("No data in feed"));
  EXPECT_EQ(AMCache::loadDataFromCache(itemURL("7")).value_or(""), "[]\n");
}

TEST_F(AMDetailViewControllerTest, FailedLoadKeepsTheScreenAndIsNotCached) {
  struct Case {
    const char* name;
    zvserver::Fault fault;
    const char* error;
  } cases[] = {
      {"server error", zvserver::Fault::httpStatus(500), "Connection failed: The content could not be loaded."},
      {"not found", zvserver::Fault::httpStatus(404), "Connection failed: The content could not be loaded."},
      {"garbage", zvserver::Fault::garbageBody(), "No data in feed"},
      {"dropped", zvserver::Fault::droppedConnection(), "Connection failed: "},
      {"truncated", zvserver::Fault::truncatedBody(), "Connection failed: "},
  };
  // A garbage body arrives whole and fails as JSON, hence "No data in feed", while the other
  // faults count as failed connections. For dropped and truncated replies the table holds just the
  // start of the message, because the rest is the platform's wording.
  for (const auto& c : cases) {
    server.setFault("/iphone/item.php", c.fault);
    auto screen = std::make_shared<TestDetailScreen>("42");
    screen->view();
    ASSERT_TRUE(loadEnded(screen)) << c.name;
    EXPECT_EQ(screen->calls->detail, 0) << c.name;
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(platform::stringValue(screen->detailData, "error").rfind(c.error, 0), 0u)
        << c.name << ": " << screen->detailData.dump();
    EXPECT_FALSE(AMCache::cachedDataExists(itemURL("42"))) << c.name;
    EXPECT_FALSE(screen->activityIndicator->isAnimating()) << c.name;
    EXPECT_FALSE(screen->feedLoad.isLoading()) << c.name;

    // The refresh button retries once the server answers again.
    server.clearFaults();
    auto refresh = screen->navigationItem()->rightBarButtonItem;
    ASSERT_TRUE(refresh && refresh->enabled) << c.name;
    refresh->press();
    ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; })) << c.name;
    EXPECT_EQ(platform::stringValue(screen->detailData, "title"), "Harbour tour") << c.name;
    // The retry stored a good reply. Left there, it would be served to the next case's screen, and
    // that case's fault would never be met.
    AMCache::deleteFromCache(itemURL("42"));
  }
}

TEST_F(AMDetailViewControllerTest, SecondLoadWhileOneRunsIsIgnored) {
  auto screen = std::make_shared<TestDetailScreen>("42");
  screen->view();
  // Neither call may start a second request: loadData() could look in the cache first and
  // refreshData() goes straight to the network, but both find activeDownload set.
  screen->loadData();
  screen->refreshData();
  ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; }));
  // Lets any stray second request finish, so that the counts below would show it.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(requestCount("/iphone/item.php"), 1u);
  EXPECT_EQ(screen->calls->detail, 1);
}

TEST_F(AMDetailViewControllerTest, WithoutFeedAddressNothingLoads) {
  auto screen = std::make_shared<TestDetailScreen>("");
  screen->view();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(screen->calls->master, 1);
  EXPECT_EQ(screen->calls->detail, 0);
  // Checks requests to all paths, so a request sent to some other address would be noticed as
  // well.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem);
}

TEST_F(AMDetailViewControllerTest, RefreshButtonNeedsACacheLifetimeAndPermission) {
  struct Case {
    unsigned expiry;
    bool allowed;
    bool shown;
  } cases[] = {{0, true, false}, {60, false, false}, {60, true, true}};
  // The button needs both a lifetime above 0 and showReloadButton: an expiry of 0 hides it
  // although allowed, and 60 seconds hides it when not allowed.
  for (const auto& c : cases) {
    auto screen = std::make_shared<TestDetailScreen>("42", c.expiry);
    screen->showReloadButton = c.allowed;
    screen->view();
    ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; }));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem != nullptr, c.shown) << c.expiry << c.allowed;
    // A lifetime of 0 does not write the cache either.
    EXPECT_EQ(AMCache::cachedDataExists(itemURL("42")), c.expiry != 0) << c.expiry;
    AMCache::deleteFromCache(itemURL("42"));
  }
}

TEST_F(AMDetailViewControllerTest, StepsAreLoggedOnlyWhenAsked) {
  platform::LogCapture log;
  // The lifetime of 0 matters here: with a cache, the second screen would be served the first
  // one's reply and "Loading data from web" would not be logged.
  auto quiet = std::make_shared<TestDetailScreen>("42", 0);
  quiet->view();
  ASSERT_TRUE(runUntil([&] { return quiet->calls->detail == 1; }));
  // The agent line appears even for the quiet screen, so it does not depend on logMessages.
  EXPECT_TRUE(log.contains("Setting agent to "));
  EXPECT_FALSE(log.contains("Detail URL: "));

  log.clear();
  auto chatty = std::make_shared<TestDetailScreen>("42", 0);
  chatty->logMessages = true;
  chatty->view();
  ASSERT_TRUE(runUntil([&] { return chatty->calls->detail == 1; }));
  EXPECT_TRUE(log.contains("feedArgs: id  = 42"));
  EXPECT_TRUE(log.contains("Detail URL: " + itemURL("42")));
  EXPECT_TRUE(log.contains("Loading data from web"));
}

TEST_F(AMDetailViewControllerTest, PersonSeesTheItemAndKeepsItWhenARefreshFails) {
  auto window = std::make_shared<platform::Window>();
  auto screen = std::make_shared<TestDetailScreen>("42");
  screen->setTitle("Tour");
  window->setRootViewController(std::make_shared<platform::NavigationController>(screen));
  window->makeKeyAndVisible();
  platform::Driver driver;
  ASSERT_TRUE(runUntil([&] { return screen->calls->detail == 1; }));
  EXPECT_GOLDEN(driver.tree(), "detail-loaded");

  server.setFault("/iphone/item.php", zvserver::Fault::httpStatus(500));
  ASSERT_TRUE(driver.tap("Refresh"));
  ASSERT_TRUE(loadEnded(screen));
  // The same tree: the item stays, the refresh button is back.
  EXPECT_GOLDEN(driver.tree(), "detail-loaded");
  // A failed refresh does not call populateFromDetail, so the label keeps the text of the first
  // reply.
  EXPECT_EQ(screen->calls->detail, 1);
}
