/*
 * Loads pictures into views from a test picture server and checks, as each case needs, the
 * delegate's messages, the image shown, the bytes cached and the requests the server saw. SetUp
 * registers good and broken pictures, and writing to AMCache before a load sends it to the cache's
 * files instead of the network. Views from makeView report to one shared watcher, which the
 * fixture keeps alive because a view holds its delegate weakly, so with several views the calls
 * add up. Results from a file or a download arrive through the main loop, which is why tests wait
 * with runUntil first.
 */
#include "framework/images/AsyncImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/content/AMCache.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/PictureServer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageJpeg.h"
#include "platform/ui/Window.h"

using platform::Image;
using platform::Rect;
using platform::Size;
using zv::AMCache;
using zv::AsyncImageView;

namespace {

using Pixel = Image::Pixel;
using zvtest::kBlue;
using zvtest::kRed;

// Records each delegate call as text in order of arrival, so one comparison tells which message
// came and with what size: a picture of 4 by 2 points gives "loaded 4x2", a sized message without
// a picture "loaded 0x0".
struct Watcher : zv::AsyncImageViewDelegate {
  std::vector<std::string> calls;
  void finishedLoadingAnImage(AsyncImageView&) override { calls.push_back("loaded"); }
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, Size size) override {
    calls.push_back("loaded " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
  }
};

class AsyncImageViewTest : public zvtest::PictureServer {
 protected:
  void SetUp() override {
    PictureServer::SetUp();
    addPicture("red.png", zvtest::solidPng(4, 2, kRed));
    addPicture("blue.png", zvtest::solidPng(6, 3, kBlue));
    addPicture("junk.png", "these bytes are no picture at all");
    platform::Data png = zvtest::solidPng(60, 40, kRed);
    // A PNG ends with a 12-byte IEND chunk, so dropping 20 bytes removes it and the last 8 bytes
    // of the chunk before it. The header stays whole and still promises 60 by 40.
    addPicture("cut.png", png.substr(0, png.size() - 20));
    addPicture("lies.jpg", jpegClaimingRows(platform::jpegRepresentation(*zvtest::solidImage(60, 40, kBlue), 0.9),
                                            40000));
  }

  // The JPEG with its frame header claiming rows rows.
  static platform::Data jpegClaimingRows(platform::Data jpeg, unsigned rows) {
    // The search starts after the two-byte start marker and stops while i + 9 is still inside the
    // data, which keeps the writes at i + 5 and i + 6 in range. Masking the lowest bit accepts
    // both FF C0 and FF C1 as the frame header.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
      if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (static_cast<unsigned char>(jpeg[i + 1]) & 0xFE) == 0xC0) {
        // Two marker bytes, two length bytes and one precision byte come before the height, which
        // is stored high byte first: 40,000 becomes 9C 40.
        jpeg[i + 5] = char(rows >> 8);
        jpeg[i + 6] = char(rows & 0xFF);
        return jpeg;
      }
    ADD_FAILURE() << "no frame header";
    return jpeg;
  }

  std::shared_ptr<AsyncImageView> makeView(Rect frame = Rect(0, 0, 50, 50)) {
    auto view = std::make_shared<AsyncImageView>(frame);
    view->delegate = watcher;
    return view;
  }

  // Without an image this gives a default pixel, so a missing picture fails the colour comparison
  // instead of dereferencing null.
  static Pixel shownAt(const AsyncImageView& view, int x, int y) {
    return view.myImageView->image ? view.myImageView->image->pixelAt(x, y) : Pixel{};
  }

  std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
};

TEST_F(AsyncImageViewTest, IsBuiltWithItsInnerViewsAndStoppedSpinner) {
  auto dark = std::make_shared<AsyncImageView>(Rect(0, 0, 80, 40));
  auto plain = std::make_shared<AsyncImageView>(Rect(0, 0, 80, 40), false);
  EXPECT_EQ(dark->viewWithTag(AsyncImageView::kImageViewTag), dark->myImageView);
  EXPECT_EQ(dark->viewWithTag(AsyncImageView::kSpinnerTag), dark->mySpinny);
  EXPECT_EQ(dark->myImageView->frame(), Rect(0, 0, 80, 40));
  EXPECT_EQ(dark->myImageView->contentMode, platform::ContentMode::ScaleAspectFit);
  EXPECT_EQ(dark->myImageView->backgroundColor, platform::Color::darkGray());
  EXPECT_EQ(plain->myImageView->contentMode, platform::ContentMode::ScaleToFill);
  EXPECT_EQ(plain->myImageView->backgroundColor, platform::Color::clear());
  EXPECT_EQ(dark->mySpinny->center(), (platform::Point{40, 20}));
  EXPECT_EQ(dark->mySpinny->style, platform::ActivityIndicatorViewStyle::Gray);
  EXPECT_FALSE(dark->mySpinny->isAnimating());
  dark->setFrame(Rect(0, 0, 160, 90));
  EXPECT_EQ(dark->myImageView->frame(), Rect(0, 0, 160, 90));
}

TEST_F(AsyncImageViewTest, CachedFileIsDecodedOffTheMainLoopThenKeptInMemoryWithoutARequest) {
  AMCache::writeDataToCache(urlOf("red.png"), zvtest::solidPng(4, 2, kRed));
  auto view = makeView();
  view->loadImageFromURL(urlOf("red.png"));
  EXPECT_TRUE(watcher->calls.empty()) << "decoded on a worker, not before the load returns";
  EXPECT_TRUE(view->mySpinny->isAnimating());
  ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); }));
  EXPECT_EQ(watcher->calls, std::vector<std::string>{"loaded"});
  EXPECT_EQ(shownAt(*view, 3, 1), kRed);
  EXPECT_FALSE(view->mySpinny->isAnimating());

  // The next view finds the decoded picture in memory before its load returns.
  auto again = makeView();
  // No runUntil here: the second call must already be counted when the load returns, and both
  // views must share one Image object, not two equal ones.
  again->loadImageFromURL(urlOf("red.png"));
  EXPECT_EQ(watcher->calls.size(), 2u);
  EXPECT_EQ(again->myImageView->image, view->myImageView->image);
  settle();
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(watcher->calls.size(), 2u);
}

TEST_F(AsyncImageViewTest, DownloadedPictureIsCachedAndAnnouncedBySizeWhenTheViewHasNoHeight) {
  // A height of 0 carries over to the inner image view, which selects the message with the size.
  auto flat = makeView(Rect(0, 0, 50, 0));
  flat->loadImageFromURL(urlOf("red.png"));
  EXPECT_TRUE(flat->mySpinny->isAnimating());
  EXPECT_EQ(flat->url, urlOf("red.png"));
  EXPECT_FALSE(flat->myImageView->image);
  ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); }));
  EXPECT_EQ(watcher->calls, std::vector<std::string>{"loaded 4x2"});
  EXPECT_EQ(shownAt(*flat, 0, 0), kRed);
  EXPECT_FALSE(flat->mySpinny->isAnimating());
  EXPECT_EQ(AMCache::loadDataFromCache(urlOf("red.png")), zvtest::solidPng(4, 2, kRed));

  // The next view finds it in the cache and gets the plain message.
  auto tall = makeView();
  // This view has a height, and the last call is read without waiting, so the check covers both
  // the plain message and delivery before the load returns.
  tall->loadImageFromURL(urlOf("red.png"));
  EXPECT_EQ(watcher->calls.back(), "loaded");
  EXPECT_EQ(requestsFor("red.png"), 1u);
}

TEST_F(AsyncImageViewTest, ViewsAskingForOnePictureShareOneSlowDownload) {
  // Slow enough that every view asks while the first read is under way.
  server->setFault("/pics/blue.png", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  std::vector<std::shared_ptr<AsyncImageView>> views;
  for (int i = 0; i < 4; ++i) {
    views.push_back(makeView());
    views.back()->loadImageFromURL(urlOf("blue.png"));
  }
  // The watcher is shared, so four calls mean one for each view.
  ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == views.size(); }));
  for (const auto& view : views) EXPECT_EQ(shownAt(*view, 5, 2), kBlue);
  EXPECT_EQ(requestsFor("blue.png"), 1u);
  EXPECT_EQ(views[0]->myImageView->image, views[3]->myImageView->image) << "decoded once";
}

TEST_F(AsyncImageViewTest, FailedOrUndecodableDownloadShowsNothingCachesNothingAndStillTells) {
  // Garbage, none at all, a PNG cut short, a JPEG claiming 40,000 rows.
  const char* names[] = {"junk.png", "missing.png", "cut.png", "lies.jpg"};
  for (const char* name : names) {
    watcher->calls.clear();
    auto flat = makeView(Rect(0, 0, 50, 0));
    // The same view asks twice: a remembered failure would leave the request count at 1 on the
    // second attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      flat->loadImageFromURL(urlOf(name));
      ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == std::size_t(attempt); })) << name;
      EXPECT_EQ(watcher->calls.back(), "loaded 0x0") << name;
      EXPECT_FALSE(flat->myImageView->image) << name;
      EXPECT_FALSE(flat->mySpinny->isAnimating()) << name;
      EXPECT_FALSE(AMCache::cachedDataExists(urlOf(name))) << name;
      EXPECT_EQ(requestsFor(name), std::size_t(attempt)) << name;  // asked again each time
    }
  }
}

TEST_F(AsyncImageViewTest, StoredBytesThatAreNoPictureAreFetchedAgain) {
  // The entry exists but doesn't decode, so the load goes on from the file to the server, and the
  // good bytes must then replace the stored ones.
  AMCache::writeDataToCache(urlOf("blue.png"), "corrupt");
  auto view = makeView();
  view->loadImageFromURL(urlOf("blue.png"));
  EXPECT_TRUE(watcher->calls.empty());
  ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); }));
  EXPECT_EQ(shownAt(*view, 5, 2), kBlue);
  EXPECT_EQ(requestsFor("blue.png"), 1u);
  EXPECT_EQ(AMCache::loadDataFromCache(urlOf("blue.png")), zvtest::solidPng(6, 3, kBlue));
}

TEST_F(AsyncImageViewTest, ASecondLoadReplacesTheFirstWhetherDownloadingOrDecoding) {
  AMCache::writeDataToCache(urlOf("stored-blue.png"), zvtest::solidPng(6, 3, kBlue));
  // blue.png has to come from the server and stored-blue.png from the cache's files, so the load
  // being replaced is a download in the first round and a decode in the second.
  for (const char* first : {"blue.png", "stored-blue.png"}) {
    watcher->calls.clear();
    auto view = makeView();
    view->loadImageFromURL(urlOf(first));
    view->loadImageFromURL(urlOf("red.png"));
    ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); })) << first;
    // Gives the abandoned load time to finish: if it could still reach the view, it would add a
    // second call or leave a picture 6 pixels wide instead of 4.
    settle();
    EXPECT_EQ(watcher->calls.size(), 1u) << first;
    EXPECT_EQ(shownAt(*view, 0, 0), kRed) << first;
    EXPECT_EQ(view->myImageView->image->pixelWidth(), 4) << first;
  }
}

TEST_F(AsyncImageViewTest, NoAddressShowsAnEmptyWhiteViewWithoutSpinner) {
  AMCache::writeDataToCache(urlOf("red.png"), zvtest::solidPng(4, 2, kRed));
  auto shown = makeView();
  shown->loadImageFromURL(urlOf("red.png"));
  ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); }));
  // One picture already shown, one still decoding: neither stays.
  AMCache::writeDataToCache(urlOf("stored-blue.png"), zvtest::solidPng(6, 3, kBlue));
  auto decoding = makeView();
  decoding->loadImageFromURL(urlOf("stored-blue.png"));
  // Loading an empty address tells the delegate nothing: the single call counted at the end is the
  // one from red.png.
  for (const auto& view : {shown, decoding}) {
    view->loadImageFromURL("");
    EXPECT_FALSE(view->myImageView->image);
    EXPECT_EQ(view->myImageView->backgroundColor, platform::Color::whiteColor());
    EXPECT_FALSE(view->mySpinny->isAnimating());
  }
  settle();
  EXPECT_FALSE(decoding->myImageView->image);
  EXPECT_EQ(watcher->calls.size(), 1u);
}

// A screen keeps its pictures while the user is elsewhere: a download holds
// its bytes and decodes where it is drawn, looking as it always did.
TEST_F(AsyncImageViewTest, ADownloadedPictureHoldsItsPixelsOnlyOnceDrawn) {
  auto view = makeView(Rect(0, 0, 60, 30));
  view->loadImageFromURL(urlOf("blue.png"));
  ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == 1; }));
  auto picture = view->myImageView->image;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (Size{6, 3}));
  EXPECT_FALSE(picture->name().empty()) << "named as a tree shows it";
  EXPECT_FALSE(picture->holdsPixels());
  auto drawn = platform::Renderer(1).render(*view);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->pixelAt(30, 15), kBlue);
  EXPECT_TRUE(picture->holdsPixels());
}

// A screen left behind keeps its pictures as bytes: once a window is drawn
// without it, neither its view nor the memory cache holds the pixels, and
// shown again the picture is decoded again, not fetched again. A picture
// still on screen is left alone, and the cache hands out that same one.
TEST_F(AsyncImageViewTest, APictureOutOfEveryWindowLetsItsPixelsGoUntilShownAgain) {
  auto window = std::make_shared<platform::Window>(Rect(0, 0, 200, 100));
  // The frames don't overlap: this one covers x from 0 to 60 and the next from 100 to 160, so the
  // reads at x = 30 and x = 130 further down each hit the middle of one picture.
  auto left = makeView(Rect(0, 0, 60, 30));
  auto staying = makeView(Rect(100, 0, 60, 30));
  window->addSubview(left);
  window->addSubview(staying);
  left->loadImageFromURL(urlOf("blue.png"));
  staying->loadImageFromURL(urlOf("red.png"));
  ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == 2; }));
  const std::string blueName = left->myImageView->image->name();
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  ASSERT_TRUE(left->myImageView->image->holdsPixels());
  auto red = staying->myImageView->image;
  ASSERT_TRUE(red->holdsPixels());

  left->removeFromSuperview();
  // Rendering the window without the view is the step after which the pixels must be gone; nothing
  // is checked on removal alone.
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  EXPECT_FALSE(left->myImageView->image->holdsPixels()) << "the view left behind";
  EXPECT_EQ(left->myImageView->image->name(), blueName);
  auto cached = zv::ImageMemoryCache::imageForURL(urlOf("blue.png"));
  ASSERT_TRUE(cached);
  EXPECT_FALSE(cached->holdsPixels()) << "the cache, once no view shows it";
  cached.reset();
  EXPECT_EQ(staying->myImageView->image, red) << "a picture on screen keeps its pixels";
  EXPECT_TRUE(red->holdsPixels());
  EXPECT_EQ(zv::ImageMemoryCache::imageForURL(urlOf("red.png")), red);

  // Drawing a picture's view alone (not a window) lets nothing go.
  ASSERT_TRUE(platform::Renderer(1).render(*left));
  EXPECT_TRUE(left->myImageView->image->holdsPixels());

  window->addSubview(left);
  // Counted before drawing, so an unchanged number shows that the pixels came back from bytes
  // already held.
  const std::size_t requests = requestsFor("blue.png");
  auto shownAgain = platform::Renderer(1).render(*window);
  ASSERT_TRUE(shownAgain);
  EXPECT_EQ(shownAgain->pixelAt(30, 15), kBlue);
  EXPECT_EQ(shownAgain->pixelAt(130, 15), kRed);
  EXPECT_EQ(requestsFor("blue.png"), requests);
}

TEST_F(AsyncImageViewTest, ReflectionAddsAHundredPointFadingMirrorBelow) {
  // Top half red, bottom half blue: the strip starts with blue.
  auto picture = zvtest::paintedImage(300, 200, [](int, int y) { return y < 100 ? kRed : kBlue; });
  AMCache::writeDataToCache(urlOf("banner.png"), picture->pngData());
  // The frame matches the picture's 200 rows plus the 100-point strip, so drawn rows and image
  // rows line up one to one.
  auto view = makeView(Rect(0, 0, 300, 300));
  view->addReflectionImage = true;
  view->loadImageFromURL(urlOf("banner.png"));
  ASSERT_TRUE(runUntil([&] { return view->myImageView->image != nullptr; }));
  auto shown = view->myImageView->image;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), (Size{300, 300}));
  // Named and drawn from the picture itself, holding no second bitmap of it.
  EXPECT_FALSE(shown->name().empty());
  EXPECT_FALSE(shown->holdsPixels());
  auto kept = zv::ImageMemoryCache::imageForURL(urlOf("banner.png"));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->holdsPixels()) << "naming the reflection keeps no pixels of the picture either";
  auto painted = platform::Renderer(1).render(*view);
  ASSERT_TRUE(painted);
  EXPECT_FALSE(shown->holdsPixels());
  EXPECT_EQ(shown->pixelAt(150, 10), kRed);
  EXPECT_EQ(shown->pixelAt(150, 190), kBlue);
  // Alpha runs from about half (127 of 255) at the picture's edge to almost 0 at row 299, so the
  // three rows must get steadily fainter.
  Pixel justBelow = shown->pixelAt(150, 201), halfway = shown->pixelAt(150, 240), bottom = shown->pixelAt(150, 299);
  EXPECT_EQ(justBelow.b, 255);
  EXPECT_NEAR(justBelow.a, 127, 3);
  // The whole picture is squeezed into the strip at half height: row 280 lies 80 rows in, which
  // stands for 160 rows up from the picture's foot, about row 40, in the red half. An unsqueezed
  // mirror would show row 119 there, which is blue.
  EXPECT_EQ(shown->pixelAt(150, 280).r, 255);  // the picture's top, at the strip's foot
  EXPECT_LT(halfway.a, justBelow.a);
  EXPECT_LT(bottom.a, 4);
  // Painted straight onto the screen it looks as its own pixels drawn there do.
  auto fromPixels = platform::Renderer(1).render(*view);
  ASSERT_TRUE(fromPixels);
  for (int y : {10, 190, 201, 240, 280, 299}) {
    Pixel a = painted->pixelAt(150, y), b = fromPixels->pixelAt(150, y);
    EXPECT_TRUE(std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 && a.a == b.a)
        << "row " << y;
  }
}

TEST_F(AsyncImageViewTest, HighPriorityLoadHoldsBackOrdinaryLoadsUntilItsPictureArrives) {
  auto urgent = makeView();
  urgent->highPirorityQueue = true;
  auto ordinary = makeView();
  urgent->loadImageFromURL(urlOf("red.png"));
  EXPECT_TRUE(low->isSuspended());
  // This load is queued while the low-priority queue is suspended, so its request can go out only
  // after that queue is resumed; the order of the server's requests shows that red.png went first.
  ordinary->loadImageFromURL(urlOf("blue.png"));
  ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == 2; }));
  EXPECT_FALSE(low->isSuspended());
  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/pics/red.png");
  EXPECT_EQ(requests[1].path, "/pics/blue.png");
  EXPECT_EQ(shownAt(*ordinary, 0, 0), kBlue);
}

TEST_F(AsyncImageViewTest, HighPriorityViewThatGoesOrReloadsLetsOrdinaryLoadsRun) {
  auto ordinary = makeView();
  struct Step {
    const char* label;
    void (*leave)(std::shared_ptr<AsyncImageView>&, const std::string& cached);
  } steps[] = {
      {"released while loading", [](std::shared_ptr<AsyncImageView>& v, const std::string&) { v.reset(); }},
      {"reloaded from the cache", [](std::shared_ptr<AsyncImageView>& v, const std::string& cached) {
         v->loadImageFromURL(cached);
       }},
  };
  AMCache::writeDataToCache(urlOf("cached.png"), zvtest::solidPng(2, 2, kRed));
  for (const auto& step : steps) {
    auto urgent = makeView();
    urgent->highPirorityQueue = true;
    urgent->loadImageFromURL(urlOf("missing.png"));
    ASSERT_TRUE(low->isSuspended()) << step.label;
    // The view is passed by reference so that v.reset() drops the test's own pointer, not a copy
    // of it.
    step.leave(urgent, urlOf("cached.png"));
    // No waiting here: the queue must be running again as soon as the view is gone or reloaded,
    // without a turn of the main loop.
    EXPECT_FALSE(low->isSuspended()) << step.label;
    settle();
  }
  ordinary->loadImageFromURL(urlOf("blue.png"));
  EXPECT_TRUE(runUntil([&] { return ordinary->myImageView->image != nullptr; }));
}

}  // namespace
