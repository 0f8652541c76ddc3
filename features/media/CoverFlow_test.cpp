/*
 * Opens the cover flow gallery screen against a test server and checks what it asks for, how it
 * lays photos out and what taps and drags do. Most tests write the feed first, open the screen by
 * its tab record, then work it through the driver and read the carousel's state. A fault set on
 * the server before opening makes the first load fail, and clearing it lets a retry succeed.
 * Golden dumps pin the look of the view tree, while direct checks cover requests, fading and
 * positions.
 */
#include "features/media/GalleryCoverFlowViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "features/media/testing/MediaTabs.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/WebViewController.h"
#include "framework/testing/PaintedImage.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The same number is written out in the feed name in writeCoverFlow and in the query the first
// test expects, so the three change together.
constexpr int kCoverFlowTab = 72;

class CoverFlowTab : public zvtest::MediaTabs {
 protected:
  // The reply is an array whose single element is the gallery list, so the list goes in wrapped.
  void writeCoverFlow(const Value& list) { writeFeed("gallery@tab_id=72", Value::array({list})); }
  // The first note carries markup, so a page that renders it shows "Opening night" and one that
  // escapes it does not. The width of 100 differs from the 320 the thumbnails are asked for, which
  // shows that the reply's width is not used there.
  static Value threePhotos() {
    return Value{{"images", Value::array({Value{{"id", "1"}, {"info", "<h1>Opening</h1> night"}},
                                          Value{{"id", "2"}, {"info", "Soundcheck"}},
                                          Value{{"id", "3"}, {"info", "Encore"}}})},
                 {"width", "100"},
                 {"height", "100"}};
  }
  // The cast gives null when the tab opens some other kind of screen, so callers assert the
  // pointer before they use it.
  std::shared_ptr<GalleryCoverFlowViewController> openCoverFlow() {
    return std::dynamic_pointer_cast<GalleryCoverFlowViewController>(
        open(Value{{"ViewController", "GalleryCoverFlowViewController"},
                   {"TabLabel", "Cover Flow"},
                   {"tab_id", std::to_string(kCoverFlowTab)}}));
  }
};

TEST_F(CoverFlowTab, ShowsThePhotosAsACoverFlowAskingForThumbnails320Wide) {
  writeCoverFlow(threePhotos());
  for (int i = 1; i <= 3; ++i)
    writeStatic("gallery_thumbnails@id=" + std::to_string(i) + ".png", zvtest::solidPng(32, 48, {120, 60, 160, 255}));
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  // at(0) throws when no request was made, which fails the test instead of reading past the end.
  EXPECT_EQ(server->requestsTo("/iphone/gallery.php").at(0).query,
            (zvserver::NameValues{{"app_code", kBusiness}, {"tab_id", "72"}}));
  // The pictures load side by side, so their requests may come in any order.
  std::vector<zvserver::NameValues> thumbnails;
  for (const auto& request : server->requestsTo("/gallery_thumbnails.php")) thumbnails.push_back(request.query);
  std::sort(thumbnails.begin(), thumbnails.end());
  EXPECT_EQ(thumbnails, (std::vector<zvserver::NameValues>{{{"id", "1"}, {"width", "320"}},
                                                           {{"id", "2"}, {"width", "320"}},
                                                           {{"id", "3"}, {"width", "320"}}}))
      << "whatever width the reply gives";
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::CoverFlow);
  EXPECT_EQ(screen->carousel->numberOfItems(), 3);
  EXPECT_GOLDEN(tree(), "coverflow");
}

// Without its photos the page would be all black: a failed load says so,
// Switch waits for photos, and a tap brings them once the server answers.
TEST_F(CoverFlowTab, AFailedLoadSaysSoOffersNoSwitchAndATapRetries) {
  // The good feed is in place before the fault hides it, so clearing the fault is all the later
  // retry needs.
  writeCoverFlow(threePhotos());
  server->setFault("/iphone/gallery.php", zvserver::Fault::garbageBody());
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->carousel->numberOfItems(), 0);
  EXPECT_GOLDEN(tree(), "coverflow-failed");
  // A tap that finds nothing to press does not prove that the layout stayed, so the carousel's
  // type is checked as well.
  EXPECT_FALSE(driver.tap("Switch")) << "Switch turns nothing";
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::CoverFlow);
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  // The retry loads asynchronously. The message may only be expected gone, and Switch usable, once
  // the three photos are in.
  ASSERT_TRUE(runUntil([&] { return screen->carousel->numberOfItems() == 3; }));
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
  ASSERT_TRUE(driver.tap("Switch"));
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::Custom);
}

// In the grid layout Switch sits on the container's header, greyed too
// while there are no photos.
TEST_F(CoverFlowTab, InTheGridLayoutTheHeadersSwitchWaitsForPhotos) {
  shell->grid = true;
  writeCoverFlow(threePhotos());
  server->setFault("/iphone/gallery.php", zvserver::Fault::garbageBody());
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  ASSERT_EQ(shell->headerItems.size(), 1u);
  // The same item is kept through the retry, so the screen has to enable this very button; putting
  // a new one in its place would leave this one disabled and fail the test.
  auto switchItem = shell->headerItems[0];
  EXPECT_EQ(switchItem->title, "Switch");
  EXPECT_FALSE(switchItem->enabled);
  switchItem->press();
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::CoverFlow) << "Switch turns nothing";
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  ASSERT_TRUE(runUntil([&] { return screen->carousel->numberOfItems() == 3; }));
  EXPECT_TRUE(switchItem->enabled);
  switchItem->press();
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::Custom);
}

TEST_F(CoverFlowTab, SwitchAlternatesTheLayoutAndTheCustomOneFadesItemsOnOneSide) {
  writeCoverFlow(threePhotos());
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Switch"));
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::Custom);
  // Runs the layout the switch left pending before item alphas are read.
  window->layoutIfNeeded();
  // The expected alpha is 1 minus the offset, held between 0 and 1: offset 0.25 gives 0.75, offset
  // -2 would give 3 and is held to 1, and offset 3 would give -2 and is held to 0.
  struct Case {
    double offset, alpha;
  } cases[] = {{-2, 1}, {-1, 1}, {0, 1}, {0.25, 0.75}, {1, 0}, {3, 0}};
  platform::View item;
  for (const auto& c : cases) {
    screen->carouselTransformForItemView(*screen->carousel, item, c.offset);
    EXPECT_DOUBLE_EQ(item.alpha, c.alpha) << c.offset;
  }
  // The item before the current one stands opaque behind it, the one after is gone.
  EXPECT_EQ(screen->carousel->itemViewAtIndex(2)->alpha, 1.0);
  // Index 0 is current and the three items wrap round, so index 2 stands at offset -1 with alpha
  // 1, and index 1 at offset 1 with alpha 0.
  EXPECT_EQ(screen->carousel->itemViewAtIndex(1)->alpha, 0.0);
  EXPECT_GOLDEN(tree(), "coverflow-custom");
  ASSERT_TRUE(driver.tap("Switch"));
  EXPECT_EQ(screen->carousel->type, platform::CarouselType::CoverFlow) << "twice returns to the cover flow";
  window->layoutIfNeeded();
  EXPECT_EQ(screen->carousel->itemViewAtIndex(1)->alpha, 1.0) << "the faded item shows again in the cover flow";
}

TEST_F(CoverFlowTab, ATapOpensThePhotosNoteUnlessTheGalleryHasNone) {
  writeCoverFlow(threePhotos());
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Photo 1"));
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  // The note's page needs time to load before its text can be searched.
  settleAll();
  EXPECT_TRUE(driver.findText("Opening night")) << tree();
  ASSERT_TRUE(driver.goBack());

  // The setting comes with the feed, so a second screen is opened after the rewrite to pick it up.
  Value quiet = threePhotos();
  quiet["withnote"] = "n";
  writeCoverFlow(quiet);
  auto silent = openCoverFlow();
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->displayDescription);
  ASSERT_TRUE(driver.tap("Photo 1"));
  EXPECT_EQ(navigation->topViewController(), silent);
}

// The controllers are built directly and never opened, since only the record-to-text and
// record-to-address steps matter. With loadFromThirdPartyAPI set the title is escaped; without it
// the same title goes into the page unchanged.
TEST_F(CoverFlowTab, AnAlbumsTitlesAreTextWhileTheServersNotesAreHtml) {
  auto album = std::make_shared<GalleryCoverFlowViewController>();
  album->loadFromThirdPartyAPI = true;
  Value record{{"url_big", "https://photos.example/a.jpg"}, {"info", "Rock & <Roll>"}};
  EXPECT_EQ(album->notePage(record), "<meta name='viewport' content='width=320' /> Rock &amp; &lt;Roll&gt; ");
  EXPECT_EQ(album->itemAddress(record), "https://photos.example/a.jpg");
  // This local hides the fixture's server for the rest of the test.
  auto server = std::make_shared<GalleryCoverFlowViewController>();
  EXPECT_EQ(server->notePage(record), "<meta name='viewport' content='width=320' /> Rock & <Roll> ");
}

// Each photo a colour of its own, so the dump's picture names which photo shows where.
TEST_F(CoverFlowTab, SteppingThroughEveryPhotoShowsEachInTheMiddleAskingOnlyForThoseInSight) {
  constexpr int kPhotos = 40;
  Value images = Value::array();
  for (int n = 1; n <= kPhotos; ++n) {
    images.push_back(Value{{"id", std::to_string(n)}, {"info", "Note " + std::to_string(n)}});
    // Red is 6 * n, from 6 for the first photo to 240 for the fortieth, so each colour is distinct
    // and fits in a byte. Above 42 photos the cast would wrap.
    writeStatic("gallery_thumbnails@id=" + std::to_string(n) + ".png",
                zvtest::solidPng(32, 48, {static_cast<unsigned char>(6 * n), 60, 160, 255}));
  }
  writeCoverFlow(Value{{"images", images}});
  auto screen = openCoverFlow();
  ASSERT_TRUE(screen);
  settleAll();
  // Collects the ids in a set, so a thumbnail asked for twice counts once.
  auto askedFor = [&] {
    std::set<int> ids;
    for (const auto& request : server->requestsTo("/gallery_thumbnails.php"))
      for (const auto& [name, value] : request.query)
        if (name == "id") ids.insert(std::stoi(value));
    return ids;
  };
  // Photo 1 in the middle: only it and those around it (both ways, as they wrap) are asked for.
  const std::set<int> first = askedFor();
  EXPECT_LE(first.size(), 12u);
  // The distance from photo 1 is taken both ways round the ring and the shorter one counts. For id
  // 38 the ways are 37 and 3, so it lies 3 away and passes. Adding kPhotos keeps the left side of
  // % from going negative.
  for (int id : first) EXPECT_LE(std::min((id - 1 + kPhotos) % kPhotos, (1 - id + kPhotos) % kPhotos), 6) << id;
  const std::string opened = tree();
  EXPECT_GOLDEN(opened, "coverflow-many");

  // Drags start at the point that is hit-tested afterwards, so the view found there is the one the
  // drag brought to the middle.
  const platform::Point middle{160, 64 + 208};
  std::size_t mostItems = 0;
  for (int step = 1; step <= kPhotos; ++step) {
    ASSERT_TRUE(driver.drag(middle, -210, 0));
    // Photo numbers start at 1 and wrap: step 1 shows photo 2, step 39 shows photo 40, and step 40
    // gives 40 % 40 + 1 = 1, the first again. The carousel's index is one less.
    const int shown = step % kPhotos + 1;
    ASSERT_EQ(screen->carousel->currentItemIndex(), shown - 1);
    settleAll();
    auto hit = window->hitTest(middle);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->accessibilityLabel, "Photo " + std::to_string(shown));
    // The picture is looked up as the first child of the hit view's parent, so reordering an
    // item's subviews breaks this step.
    auto picture = std::dynamic_pointer_cast<AsyncImageView>(hit->superview()->subviews().front());
    ASSERT_TRUE(picture);
    // The closing "&" keeps "id=1" from matching "id=10".
    EXPECT_NE(picture->url.find("id=" + std::to_string(shown) + "&"), std::string::npos) << picture->url;
    mostItems = std::max(mostItems, screen->carousel->subviews().size());
    // One visit to a note partway round checks that a tap opens the photo in the middle. The next
    // step's index check then shows that coming back left the carousel where it was.
    if (shown == 26) {
      ASSERT_TRUE(driver.tapAt(middle));
      settleAll();
      EXPECT_TRUE(driver.findText("Note 26")) << tree();
      ASSERT_TRUE(driver.goBack());
    }
  }
  EXPECT_LE(mostItems, 12u) << "views for the photos in sight only";
  // Once round, the same photos in the same places as when it opened (the
  // note's visit has put the bar's title and button in another order).
  auto carouselPart = [](const std::string& text) { return text.substr(0, text.find("    NavigationBar")); };
  // Only the text before the navigation bar is compared; if a dump had no such line, the whole of
  // it would be.
  EXPECT_EQ(carouselPart(tree()), carouselPart(opened));
}

TEST_F(CoverFlowTab, AFailedOrEmptyFeedShowsNoPhotos) {
  server->setFault("/iphone/gallery.php", zvserver::Fault::httpStatus(500));
  auto failed = openCoverFlow();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->carousel->numberOfItems(), 0);
  server->clearFaults();
  // An empty object is a readable reply that names no images, unlike the refused request above.
  writeCoverFlow(Value::object());
  auto empty = openCoverFlow();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->carousel->numberOfItems(), 0);
}

}  // namespace
}  // namespace zv
