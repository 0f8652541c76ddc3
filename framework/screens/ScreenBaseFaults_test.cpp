// The detail and list bases, and the list's row images, met with every
// failure the stand-in server plays while an older good copy sits in the
// cache: the screen shows its failure path and the good copy stays as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "framework/content/AMCache.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/testing/BasesTestServer.h"
#include "framework/testing/TestListScreen.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "server/Fault.h"
#include "testing/HeldReply.h"

namespace {

using namespace std::chrono_literals;
using zv::AMCache;
using zv::ContentRequest;
using zvserver::Fault;
using zvtest::TestListScreen;

// Requests give up after this long without a byte; the delay fault holds its
// reply back far longer (the server's stop cuts the wait short).
constexpr platform::Duration kShortTimeout{1.5};

struct FaultCase {
  const char* name;
  Fault fault;
  const char* failure;  // how a detail screen's error starts
};
const FaultCase kFaults[] = {
    {"status 500", Fault::httpStatus(500), "Connection failed: The content could not be loaded."},
    {"garbage", Fault::garbageBody(), nullptr},
    {"cut-short body", Fault::truncatedBody(), "Connection failed: "},
    {"delay past the time-out", Fault::delayed(30s), "Connection failed: "},
    {"dropped connection", Fault::droppedConnection(), "Connection failed: "},
    // Past every reply cap (feeds and pictures), as sent and as inflated.
    {"oversized", Fault::oversized(11u << 20), "Connection failed: "},
    {"oversized gzip", Fault::oversized(11u << 20, true), "Connection failed: "},
};

const char* const kGoodList = R"([{"id":"1","title":"Kept row"}])";
const char* const kGoodItem = R"([{"id":"42","title":"Kept item"}])";

class ItemScreen : public zv::AMDetailViewController {
 public:
  ZV_CLASS_NAME(ItemScreen, AMDetailViewController)
  void viewDidLoad() override {
    cacheExpiry = ContentRequest::kDefaultCacheExpiry;
    feedArgs = ContentRequest::standardArgs(5);
    (*feedArgs)["id"] = "42";
    feedURL = ContentRequest::address("item");
    AMDetailViewController::viewDidLoad();
  }
  void populateFromDetail() override { ++shown; }
  int shown = 0;
};

class ScreenBaseFaults : public zvtest::BasesTestServer {
 protected:
  void SetUp() override {
    BasesTestServer::SetUp();
    platform::UrlConnection::setTimeoutLimit(kShortTimeout);
  }
  void TearDown() override { platform::UrlConnection::setTimeoutLimit(platform::Duration(0)); }

  // A good copy stored by an earlier load, now past its lifetime, so the
  // next load goes to the network.
  static void storeExpiredCopy(const std::string& url, const std::string& body) {
    AMCache::writeDataToCacheUsingString(url, body);
    platform::RunLoop::main().advance(platform::Duration(double(ContentRequest::kDefaultCacheExpiry) + 1));
  }
  static std::string storedCopy(const std::string& url) { return AMCache::loadDataFromCache(url).value_or(""); }

  static std::string itemURL() {
    auto args = ContentRequest::standardArgs(5);
    args["id"] = "42";
    return ContentRequest::feedURL("item", args);
  }
  static std::string listURL() { return ContentRequest::feedURL("list", ContentRequest::standardArgs(9)); }

  // Time-outs count on the test's clock: a reply the server holds back
  // times out once it has the request, and none times out on a slow machine.
  void timeOutWhenHeld(std::optional<zvtest::TimeOutWhenHeld>& held, const Fault& fault, const std::string& path,
                       std::size_t underWay = 1) {
    platform::setUrlTimeoutsOnTheClock(true);
    if (fault.delay.count() == 0) return;
    const std::size_t before = server.requestsTo(path).size();
    held.emplace([this, path, before] { return server.requestsTo(path).size() > before; }, kShortTimeout, underWay);
  }
};

TEST_F(ScreenBaseFaults, DetailShowsTheErrorAndKeepsTheStoredCopy) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    server.setFault("/iphone/item.php", c.fault);
    storeExpiredCopy(itemURL(), kGoodItem);
    std::optional<zvtest::TimeOutWhenHeld> held;
    timeOutWhenHeld(held, c.fault, "/iphone/item.php");
    auto screen = std::make_shared<ItemScreen>();
    screen->view();
    ASSERT_TRUE(runUntil([&] { return !screen->activeDownload; }));

    std::string error = platform::stringValue(screen->detailData, "error");
    EXPECT_EQ(error.rfind(c.failure ? c.failure : "No data in feed", 0), 0u) << error;
    EXPECT_EQ(screen->shown, 0);
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    auto refresh = screen->navigationItem()->rightBarButtonItem;
    EXPECT_TRUE(refresh && refresh->enabled);
    EXPECT_EQ(storedCopy(itemURL()), kGoodItem);
  }
}

TEST_F(ScreenBaseFaults, ListShowsTheMessageRowAndKeepsTheStoredCopy) {
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    server.setFault("/iphone/list.php", c.fault);
    storeExpiredCopy(listURL(), kGoodList);
    std::optional<zvtest::TimeOutWhenHeld> held;
    timeOutWhenHeld(held, c.fault, "/iphone/list.php");
    auto screen = std::make_shared<TestListScreen>("list");
    screen->view();
    ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));

    auto& table = *screen->masterTableView;
    ASSERT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    // Whatever failed, people read the app's words; the cause goes to the log.
    EXPECT_EQ(screen->messageText(), "The content could not be loaded.\nTap here to retry");
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
    EXPECT_EQ(storedCopy(listURL()), kGoodList);
  }
}

// A byte now and then never trips the idle time-out; the feed's deadline,
// on the run loop's clock, ends the wait.
TEST_F(ScreenBaseFaults, ListGivesUpOnATricklingFeedAtItsDeadline) {
  server.setFault("/iphone/list.php", Fault::trickle(200ms));
  storeExpiredCopy(listURL(), kGoodList);
  auto screen = std::make_shared<TestListScreen>("list");
  screen->view();
  ASSERT_TRUE(runUntil([&] { return !server.requestsTo("/iphone/list.php").empty(); }));
  platform::RunLoop::main().advance(ContentRequest::kFeedDeadline - platform::Duration(1.0));
  EXPECT_FALSE(screen->loadEnded());
  platform::RunLoop::main().advance(platform::Duration(1.0));
  ASSERT_TRUE(screen->loadEnded());
  EXPECT_EQ(screen->messageText(), "The content could not be loaded.\nTap here to retry");
  EXPECT_EQ(storedCopy(listURL()), kGoodList);
}

TEST_F(ScreenBaseFaults, RowImageKeepsThePlaceholderAndTheStoredPicture) {
  const std::string imagePath = "/uploads/images/basestest/dot.png";
  const std::string feed = R"([{"id":"1","title":"Row","thumb":"{{url}}"}])";
  for (const auto& c : kFaults) {
    SCOPED_TRACE(c.name);
    const std::string imageURL = server.baseUrl() + imagePath + "?fault=" + std::to_string(&c - kFaults);
    std::string list = feed;
    list.replace(list.find("{{url}}"), 7, imageURL);
    AMCache::writeDataToCacheUsingString(listURL(), list);
    const std::string storedPicture = "an older picture, kept until a good one replaces it";
    storeExpiredCopy(imageURL, storedPicture);
    AMCache::writeDataToCacheUsingString(listURL(), list);  // the list itself is fresh
    server.setFault(imagePath, c.fault);
    std::optional<zvtest::TimeOutWhenHeld> held;
    timeOutWhenHeld(held, c.fault, imagePath, 2);  // read in a queue's operation

    auto screen = std::make_shared<TestListScreen>("list");
    screen->imageKey = "thumb";
    screen->view();
    ASSERT_EQ(screen->titleAt(0, 0), "Row");
    ASSERT_TRUE(runUntil([&] { return screen->calls->imageResults == 1; }));

    auto cell = screen->masterTableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageView()->image, TestListScreen::placeholderImage());
    EXPECT_EQ(screen->cachedImages.at(imageURL), nullptr);
    EXPECT_EQ(storedCopy(imageURL), storedPicture);
  }
}

}  // namespace
