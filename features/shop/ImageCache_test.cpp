/*
 * Runs the picture cache against the fixture's picture server and checks what reaches the owner
 * and how often the server was asked. A test starts downloads, runs the loop until the expected
 * arrivals are in, and then reads the cache. The cases cover shared downloads, scaling, failures,
 * the deadline and cancelling.
 */
#include "features/shop/ImageCache.h"

#include <gtest/gtest.h>

#include "framework/testing/PaintedImage.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/Activity.h"

namespace zv {
namespace {

// The owning screen: what the cache told it, in order.
class RowPictureOwner : public ImageCacheDelegate {
 public:
  // Holds its own copy of the address and rows, since the callback only lends references to them.
  struct Arrival {
    std::string url;
    std::vector<platform::IndexPath> rows;
    std::shared_ptr<platform::Image> icon;
  };
  void iconDownloadedForUrl(const std::string& url, const std::vector<platform::IndexPath>& rows,
                            const std::shared_ptr<platform::Image>& icon, ImageCache&) override {
    arrivals.push_back({url, rows, icon});
  }
  std::vector<Arrival> arrivals;
};

class ShopRowPictures : public zvtest::PictureServer {
 protected:
  void SetUp() override {
    PictureServer::SetUp();
    // Against the 280x80 row box, wide.png is too large on both sides, small.png on neither and
    // flat.png in width only.
    addPicture("wide.png", zvtest::solidPng(560, 160, {10, 20, 30, 255}));
    addPicture("small.png", zvtest::solidPng(200, 60, {10, 20, 30, 255}));
    addPicture("flat.png", zvtest::solidPng(300, 50, {10, 20, 30, 255}));
  }
  // True once at least count pictures have arrived; a test that needs an exact number must compare
  // the size itself.
  bool waitForArrivals(std::size_t count) {
    return runUntil([&] { return owner->arrivals.size() >= count; });
  }
  // The cache holds its owner only weakly, so the fixture has to keep it. It must also be declared
  // before cache, whose initializer uses it.
  std::shared_ptr<RowPictureOwner> owner = std::make_shared<RowPictureOwner>();
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(owner);
};

// Row 3 asks twice and must be listed once: three calls, one request, one arrival with two rows.
TEST_F(ShopRowPictures, RowsShowingOneAddressShareOneDownload) {
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 0});
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 3});
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 3});
  // The loop has not run since the request started, so nothing can have arrived yet.
  EXPECT_FALSE(cache->iconForUrl(urlOf("small.png")));
  ASSERT_TRUE(waitForArrivals(1));
  // Gives a second, unwanted arrival the time to show up before the count is checked.
  settle();
  ASSERT_EQ(owner->arrivals.size(), 1u);
  EXPECT_EQ(owner->arrivals[0].rows, (std::vector<platform::IndexPath>{{0, 0}, {0, 3}}));
  EXPECT_EQ(requestsFor("small.png"), 1u);
  EXPECT_TRUE(cache->iconForUrl(urlOf("small.png")));
  // A row asking later finds the picture; no download starts.
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 5});
  settle();
  EXPECT_EQ(requestsFor("small.png"), 1u);
  EXPECT_FALSE(cache->iconForUrl(""));
}

TEST_F(ShopRowPictures, PicturesLargerThanTheBoxAreStretchedIntoItSmallerOnesKept) {
  struct Case {
    const char* picture;
    platform::Size box;
    platform::Size stored;
  };
  // Each case gives the picture, the box and the size expected in the cache. 560x160 halves to
  // 280x80, 300x50 is stretched to the full box, and a zero box leaves the picture at its own
  // size.
  const Case cases[] = {
      {"wide.png", {280, 80}, {280, 80}},
      {"small.png", {280, 80}, {200, 60}},
      {"flat.png", {280, 80}, {280, 80}},
      {"wide.png", {0, 0}, {560, 160}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " in " + std::to_string(c.box.width));
    // A new cache for each case: wide.png comes twice with different boxes, and a shared cache
    // would answer the second from the first one's record.
    auto freshOwner = std::make_shared<RowPictureOwner>();
    auto freshCache = std::make_shared<ImageCache>(freshOwner);
    freshCache->startDownloadForUrl(urlOf(c.picture), c.box, {0, 0});
    ASSERT_TRUE(runUntil([&] { return !freshOwner->arrivals.empty(); }));
    auto icon = freshCache->iconForUrl(urlOf(c.picture));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, c.stored.width);
    EXPECT_EQ(icon->size().height, c.stored.height);
  }
}

// Three ways to fail: a picture the server doesn't have, bytes that are no picture, and a scheme
// that is neither http nor https. Each must still be reported, with a null icon.
TEST_F(ShopRowPictures, AFailedAddressStaysWithoutAPictureAndIsNotAskedAgain) {
  const std::string missing = urlOf("missing.png");
  const std::string broken = server->baseUrl() + "/pics/garbage.png";
  addPicture("garbage.png", "not a picture");
  cache->startDownloadForUrl(missing, ImageCache::kRowImageSize, {0, 1});
  cache->startDownloadForUrl(broken, ImageCache::kRowImageSize, {0, 2});
  // An address no request can be made of ends at once, failed.
  cache->startDownloadForUrl("javascript:alert(1)", ImageCache::kRowImageSize, {0, 3});
  ASSERT_TRUE(waitForArrivals(3));
  for (const auto& arrival : owner->arrivals) EXPECT_FALSE(arrival.icon) << arrival.url;
  // The failed record is still in the map, so this call only adds a row: the request count stays
  // at 1 and the arrivals at 3.
  cache->startDownloadForUrl(missing, ImageCache::kRowImageSize, {0, 4});
  settle();
  EXPECT_EQ(requestsFor("missing.png"), 1u);
  EXPECT_FALSE(cache->iconForUrl(missing));
  EXPECT_EQ(owner->arrivals.size(), 3u);
}

// A byte now and then never trips the idle time-out; the deadline, on the
// run loop's clock, ends the row's spinner.
TEST_F(ShopRowPictures, ATricklingPictureEndsAtItsDeadline) {
  server->setFault("/pics/small.png", zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 0});
  // The request must have reached the server before the clock is moved, or the deadline might not
  // be what ends it.
  ASSERT_TRUE(runUntil([&] { return requestsFor("small.png") == 1; }));
  // Moves the run loop's clock the whole 60 seconds forward, so the test need not wait that long.
  platform::RunLoop::main().advance(IconRecord::kDeadline);
  ASSERT_TRUE(waitForArrivals(1));
  EXPECT_FALSE(owner->arrivals[0].icon);
}

TEST_F(ShopRowPictures, NothingArrivesAfterTheCacheIsCancelled) {
  // The delay keeps the answer back until after the cancel below, so a picture that still got
  // through would be the cancel's failure.
  server->setFault("/pics/small.png", zvserver::Fault::delayed(std::chrono::milliseconds(200)));
  cache->startDownloadForUrl(urlOf("small.png"), ImageCache::kRowImageSize, {0, 0});
  cache->cancelDownload();
  // Every download has ended and what it posted has run: a picture not
  // dropped would have arrived.
  ASSERT_TRUE(runUntil(
      [] { return platform::activity::pending() == 0 && platform::RunLoop::main().runUntilIdle() == 0; }));
  EXPECT_TRUE(owner->arrivals.empty());
  EXPECT_FALSE(cache->iconForUrl(urlOf("small.png")));
}

}  // namespace
}  // namespace zv
