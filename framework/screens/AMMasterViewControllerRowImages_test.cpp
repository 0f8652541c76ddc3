#include <gtest/gtest.h>

#include <filesystem>

#include "framework/content/AMCache.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/testing/BasesTestServer.h"
#include "framework/testing/TestListScreen.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"

using zv::AMCache;
using zvtest::TestListScreen;

namespace {

const char* const kImagePath = "/uploads/images/basestest/dot.png";

class AMMasterViewControllerRowImagesTest : public zvtest::BasesTestServer {
 protected:
  std::string imageURL(const std::string& n) const { return server.baseUrl() + kImagePath + "?n=" + n; }

  // A list whose rows show "thumb" through the base, its table tall enough to show `rows` rows.
  std::shared_ptr<TestListScreen> open(const std::string& feed, int rows, std::function<void(TestListScreen&)> more = {}) {
    auto screen = std::make_shared<TestListScreen>(feed, [rows, more](TestListScreen& s) {
      s.masterTableFrame = platform::Rect(0, 0, 320, 44.0 * rows);
      if (more) more(s);
    });
    screen->imageKey = "thumb";
    screen->view();
    return screen;
  }

  // URLs whose download is queued or under way.
  static std::size_t markerCount(const TestListScreen& s) {
    std::size_t loading = 0;
    for (const auto& [url, image] : s.cachedImages) loading += image == nullptr;
    return loading;
  }
  static bool allLoaded(const TestListScreen& s, std::size_t n) {
    return s.cachedImages.size() == n && markerCount(s) == 0;
  }
  static bool showsPlaceholder(const TestListScreen& s, int row) {
    auto cell = s.masterTableView->cellForRowAtIndexPath({0, row});
    return cell && cell->imageView()->image && cell->imageView()->image == TestListScreen::placeholderImage();
  }
  static bool showsImage(const TestListScreen& s, int row) {
    auto cell = s.masterTableView->cellForRowAtIndexPath({0, row});
    auto image = cell ? cell->imageView()->image : nullptr;
    return image && image->pixelWidth() == 8;
  }
};

}  // namespace

TEST_F(AMMasterViewControllerRowImagesTest, LoadsFiftyRowImagesThroughAQueueOfFour) {
  auto screen = open("images", 50);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  ASSERT_TRUE(TestListScreen::placeholderImage());
  EXPECT_EQ(screen->operationQueue->maxConcurrentOperationCount(), 4);
  // Every row asked while it was filled and shows the placeholder meanwhile.
  EXPECT_EQ(screen->cachedImages.size(), 50u);
  EXPECT_TRUE(showsPlaceholder(*screen, 49));

  ASSERT_TRUE(runUntil([&] { return allLoaded(*screen, 50); }));
  for (int row = 0; row < 50; ++row) EXPECT_TRUE(showsImage(*screen, row)) << row;
  EXPECT_EQ(screen->calls->imageResults, 50);
  EXPECT_EQ(requestCount(kImagePath), 50u);
  EXPECT_TRUE(AMCache::cachedDataExists(imageURL("49")));
}

TEST_F(AMMasterViewControllerRowImagesTest, OneURLInTwentyRowsDownloadsOnce) {
  auto screen = open("same_image", 20);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  ASSERT_TRUE(runUntil([&] { return allLoaded(*screen, 1); }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(requestCount(kImagePath), 1u);
  // Only the row that asked is redrawn at arrival; the rest when the table stops coasting.
  EXPECT_TRUE(showsImage(*screen, 0));
  EXPECT_TRUE(showsPlaceholder(*screen, 7));
  screen->scrollViewDidEndDecelerating(*screen->masterTableView);
  for (int row = 0; row < 20; ++row) EXPECT_TRUE(showsImage(*screen, row)) << row;
}

TEST_F(AMMasterViewControllerRowImagesTest, ScreenClosedMidLoadIsNeverCalled) {
  platform::LogCapture log;
  auto trapped = [&] {
    std::size_t n = 0;
    for (const auto& line : log.lines()) n += line.find("Trapped ") != std::string::npos;
    return n;
  };
  // Slow images keep a full queue of reads under way while the screen goes
  // (long enough to be seen so on a loaded machine; the reads end as the
  // screen closes, not when the server answers).
  server.setFault(kImagePath, zvserver::Fault::delayed(std::chrono::seconds(3)));
  auto screen = open("images", 50);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && requestCount(kImagePath) == 4; }));
  auto calls = screen->calls;
  const int before = calls->imageResults;
  std::weak_ptr<platform::OperationQueue> queue = screen->operationQueue;
  std::weak_ptr<TestListScreen> gone = screen;
  screen.reset();
  EXPECT_TRUE(gone.expired());

  // Closing does not wait for the network; each read under way ends in a
  // dropped result, and the queue lets go of itself afterwards.
  ASSERT_TRUE(runUntil([&] { return queue.expired() && trapped() >= requestCount(kImagePath); }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls->imageResults, before);
  EXPECT_LT(requestCount(kImagePath), 50u);
  EXPECT_TRUE(log.contains("Trapped cancelled operation"));
}

TEST_F(AMMasterViewControllerRowImagesTest, LeavingTheScreenCancelsAndComingBackAsksAgain) {
  server.setFault(kImagePath, zvserver::Fault::delayed(std::chrono::milliseconds(500)));
  auto screen = open("images", 10);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  ASSERT_EQ(screen->cachedImages.size(), 10u);
  screen->viewWillDisappear(false);
  // On a slow machine a picture can arrive before the screen leaves; it stays.
  const int arrived = screen->calls->imageResults;
  EXPECT_LT(arrived, 10);
  // Markers go; nothing that was under way reaches the screen.
  EXPECT_EQ(screen->cachedImages.size(), std::size_t(arrived));
  for (const auto& [url, image] : screen->cachedImages) EXPECT_TRUE(image) << url;
  ASSERT_TRUE(runUntil([&] { return screen->operationQueue->operationCount() == 0; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(screen->calls->imageResults, arrived);

  server.clearFaults();
  screen->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return allLoaded(*screen, 10); }));
  EXPECT_TRUE(showsImage(*screen, 9));
}

TEST_F(AMMasterViewControllerRowImagesTest, PicturesReadButNotYetHandedOverWhenTheScreenLeavesStayAway) {
  auto screen = open("images", 10);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  // Every read ends while the main thread is busy elsewhere: their pictures
  // wait in its queue when the screen leaves.
  screen->operationQueue->waitUntilAllOperationsAreFinished();
  const int arrived = screen->calls->imageResults;
  ASSERT_LT(arrived, 10);
  screen->viewWillDisappear(false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(screen->calls->imageResults, arrived);
  EXPECT_EQ(screen->cachedImages.size(), std::size_t(arrived));
}

TEST_F(AMMasterViewControllerRowImagesTest, FailedImageKeepsThePlaceholderUntilTheScreenReturns) {
  server.setFault(kImagePath, zvserver::Fault::httpStatus(404));
  auto screen = open("images", 10);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  ASSERT_TRUE(runUntil([&] { return screen->calls->imageResults == 10; }));
  EXPECT_EQ(markerCount(*screen), 10u);
  EXPECT_TRUE(showsPlaceholder(*screen, 3));
  EXPECT_FALSE(AMCache::cachedDataExists(imageURL("3")));

  // Filled again while shown, the row starts no new download.
  screen->reloadVisibleCells();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(requestCount(kImagePath), 10u);

  server.clearFaults();
  screen->viewWillDisappear(false);
  screen->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return allLoaded(*screen, 10); }));
  EXPECT_EQ(requestCount(kImagePath), 20u);
}

TEST_F(AMMasterViewControllerRowImagesTest, CacheLifetimeDecidesWhetherImagesAreStored) {
  auto png = platform::files::read(zvserver::defaultFixturesDir() / "static" / std::string(kImagePath + 1));
  ASSERT_TRUE(png);
  struct Case {
    unsigned expiry;
    std::size_t requests;  // of the 10 visible rows
    bool stored;
  } cases[] = {{0, 10, false}, {zv::ContentRequest::kDefaultCacheExpiry, 9, true}};
  for (const auto& c : cases) {
    AMCache::writeDataToCache(imageURL("0"), *png);
    server.clearLog();
    auto screen = open("images", 10, [&](TestListScreen& s) { s.cacheExpiry = c.expiry; });
    ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && allLoaded(*screen, 10); })) << c.expiry;
    EXPECT_EQ(requestCount(kImagePath), c.requests) << c.expiry;
    EXPECT_EQ(AMCache::cachedDataExists(imageURL("5")), c.stored) << c.expiry;
    for (int n = 0; n < 10; ++n) AMCache::deleteFromCache(imageURL(std::to_string(n)));
  }
}

TEST_F(AMMasterViewControllerRowImagesTest, StoredImagesShowWithoutARequestKeepTheirAgeAndGoOnAMemoryWarning) {
  auto png = platform::files::read(zvserver::defaultFixturesDir() / "static" / std::string(kImagePath + 1));
  ASSERT_TRUE(png);
  for (int n = 0; n < 10; ++n) AMCache::writeDataToCache(imageURL(std::to_string(n)), *png);
  AMCache::waitForWrites();
  // An hour old: showing the picture must not make it young again.
  auto file = AMCache::getCacheFilePath(imageURL("3"));
  auto hourAgo = std::filesystem::last_write_time(file) - std::chrono::hours(1);
  std::filesystem::last_write_time(file, hourAgo);

  auto screen = open("images", 10);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && allLoaded(*screen, 10); }));
  for (int row = 0; row < 10; ++row) EXPECT_TRUE(showsImage(*screen, row)) << row;
  EXPECT_EQ(requestCount(kImagePath), 0u);
  AMCache::waitForWrites();
  EXPECT_EQ(std::filesystem::last_write_time(file), hourAgo);
  EXPECT_GT(zv::ImageMemoryCache::cost(), 0u);

  screen->didReceiveMemoryWarning();
  EXPECT_EQ(zv::ImageMemoryCache::cost(), 0u);
  EXPECT_TRUE(screen->cachedImages.empty());
  EXPECT_EQ(requestCount(kImagePath), 0u);
}

TEST_F(AMMasterViewControllerRowImagesTest, RefreshFetchesTheRowImagesAnew) {
  auto screen = open("images", 10);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && allLoaded(*screen, 10); }));
  ASSERT_TRUE(AMCache::cachedDataExists(imageURL("4")));

  screen->refreshData();
  EXPECT_FALSE(AMCache::cachedDataExists(imageURL("4")));
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && !screen->tableIsEmpty && allLoaded(*screen, 10); }));
  EXPECT_EQ(requestCount(kImagePath), 20u);
  EXPECT_EQ(requestCount("/iphone/images.php"), 2u);
}
