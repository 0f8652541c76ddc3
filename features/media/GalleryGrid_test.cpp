/*
 * Opens the gallery screen against a test server and checks where the thumbnails lie, which
 * requests go out and what a tap opens. Most tests write a feed, open the tab through the fixture
 * and then read button frames, logged requests or the viewer on top of the navigation. The
 * geometry test calls the layout arithmetic directly, and the last one hands its photo list in
 * without a feed. The expected positions rest on a step of thumbnail size plus 5 points, so a
 * change to that spacing moves nearly all the numbers here.
 */
#include "features/media/GalleryViewController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "features/media/testing/MediaTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/ui/Button.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The feed names and expected queries below spell this number out as 70, so they have to change
// with it.
constexpr int kGalleryTab = 70;

// A gallery.php reply: count photos of w by h thumbnails, ids from 1.
Value galleryReply(int count, int w, int h) {
  // The width is sent as text and the height as a number, so the screen has to read both forms.
  // The notes contain markup.
  Value images = Value::array();
  for (int i = 1; i <= count; ++i)
    images.push_back(Value{{"id", std::to_string(i)}, {"info", "Photo <b>" + std::to_string(i) + "</b>"}});
  return Value::array({Value{{"images", images}, {"width", std::to_string(w)}, {"height", h}}});
}

class GalleryGrid : public zvtest::MediaTabs {
 protected:
  // Gives null when the tab opened some other class of screen, which the callers' ASSERT_TRUE then
  // reports.
  std::shared_ptr<GalleryViewController> openGallery() {
    return std::dynamic_pointer_cast<GalleryViewController>(open(Value{{"ViewController", "GalleryViewController"},
                                                                      {"TabLabel", "Gallery"},
                                                                      {"tab_id", std::to_string(kGalleryTab)}}));
  }
  // The thumbnails' buttons, in the order they were laid out.
  std::vector<platform::Rect> buttonFrames(const GalleryViewController& gallery) const {
    // The content view holds pictures as well as buttons, so it is filtered by class. The frames
    // are in the content's coordinates and don't change with scrolling.
    std::vector<platform::Rect> frames;
    for (const auto& view : gallery.contentView->subviews())
      if (view->isKindOf("Button")) frames.push_back(view->frame());
    return frames;
  }
};

// The expected values follow from columns = W / (w + 5), rounded down, and left = (W - columns *
// (w + 5)) / 2 + 2. For 768 and 100 that is 7 columns and (768 - 735) / 2 + 2 = 18.5, cut to 18.
TEST(GalleryGridGeometry, ColumnsAndTheFirstColumnAcrossTheWidth) {
  struct Case {
    double W;
    int w;
    int columns;
    int left;
  } cases[] = {
      {320, 100, 3, 4},    // 4.5 truncated
      {320, 75, 4, 2},     // (320 - 320) / 2 + 2
      {320, 315, 1, 2},    // one column just fits
      {320, 316, 0, 162},  // wider than the view less 5: no column at all
      {768, 100, 7, 18},
      {320, 0, 64, 2},     // an error reply: no width
  };
  for (const auto& c : cases) {
    auto g = GalleryViewController::gridGeometry(c.W, c.w);
    EXPECT_EQ(g.columns, c.columns) << c.W << " / " << c.w;
    EXPECT_EQ(g.left, c.left) << c.W << " / " << c.w;
  }
}

TEST_F(GalleryGrid, LaysTheThumbnailsOutInRowsAndLoadsEachFromTheServersRoot) {
  // The seven photos fill two rows of three and start a third, which covers the partly filled last
  // row.
  writeFeed("gallery@tab_id=70", galleryReply(7, 100, 100));
  for (int i = 1; i <= 7; ++i)
    writeStatic("gallery_thumbnails@id=" + std::to_string(i) + ".png", zvtest::solidPng(100, 100, {40, 40, 120, 255}));
  auto gallery = openGallery();
  ASSERT_TRUE(gallery);
  auto asked = server->requestsTo("/iphone/gallery.php");
  ASSERT_EQ(asked.size(), 1u);
  // The whole query is compared, so an extra argument fails the test as surely as a missing one.
  EXPECT_EQ(asked[0].query, (zvserver::NameValues{{"app_code", kBusiness}, {"tab_id", "70"}}));
  auto thumbnails = server->requestsTo("/gallery_thumbnails.php");
  ASSERT_EQ(thumbnails.size(), 7u);
  // The thumbnails load side by side, so they may arrive in any order.
  std::set<std::string> asked_ids;
  for (const auto& t : thumbnails) {
    ASSERT_EQ(t.query.size(), 2u);
    // The thumbnails are asked for at the width the feed gave, and not at the width of the screen.
    EXPECT_EQ(t.query[1], (std::pair<std::string, std::string>{"width", "100"}));
    asked_ids.insert(t.query[0].first == "id" ? t.query[0].second : "");
  }
  EXPECT_EQ(asked_ids, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7"}));

  auto frames = buttonFrames(*gallery);
  ASSERT_EQ(frames.size(), 7u);
  // With a step of 105 the third column starts at 4 + 210 = 214, and the rows at 5, 110 and 215.
  EXPECT_EQ(frames[0], platform::Rect(4, 5, 100, 100));
  EXPECT_EQ(frames[2], platform::Rect(214, 5, 100, 100));
  EXPECT_EQ(frames[3], platform::Rect(4, 110, 100, 100));
  EXPECT_EQ(frames[6], platform::Rect(4, 215, 100, 100)) << "the last row holds one";
  // The height is 5 + 2 * 105 + 105 = 320: the top margin, the two full rows and one more step for
  // the row that holds the seventh.
  EXPECT_EQ(gallery->scrollView->contentSize, (platform::Size{320, 320}));
  EXPECT_GOLDEN(tree(), "gallery-grid");
}

TEST_F(GalleryGrid, ContentHeightAndPlacesForFullRowsAndForNoColumns) {
  struct Case {
    int count, w;
    platform::Rect last;
    double height;
  } cases[] = {
      // A full last row leaves one row step below it.
      {6, 100, {214, 110, 100, 100}, 320},
      // Wider than the view: every thumbnail on the first row, further right.
      {3, 320, {162 + 2 * 325, 5, 320, 100}, 110},
  };
  // The feed is rewritten before each opening, so one test can go through several sizes. In the
  // case without columns the step across is 320 + 5, which puts the third thumbnail at 162 + 650 =
  // 812.
  for (const auto& c : cases) {
    writeFeed("gallery@tab_id=70", galleryReply(c.count, c.w, 100));
    auto gallery = openGallery();
    ASSERT_TRUE(gallery);
    auto frames = buttonFrames(*gallery);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(frames.back(), c.last) << c.count << " of " << c.w;
    EXPECT_EQ(gallery->scrollView->contentSize.height, c.height) << c.count << " of " << c.w;
  }
}

TEST_F(GalleryGrid, AFailedOrEmptyFeedLeavesTheGridEmpty) {
  // The feed fails outright first; then the fault is lifted and a readable reply without an images
  // list takes its place, so the two results can be told apart.
  server->setFault("/iphone/gallery.php", zvserver::Fault::httpStatus(500));
  auto failed = openGallery();
  ASSERT_TRUE(failed);
  EXPECT_TRUE(buttonFrames(*failed).empty());
  EXPECT_TRUE(failed->contentView->subviews().empty());

  server->clearFaults();
  writeFeed("gallery@tab_id=70", Value::array({Value::object()}));
  auto empty = openGallery();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(buttonFrames(*empty).empty());
  // With no pictures and no thumbnail height, the margin of 5 and a row step of 0 + 5 are what
  // remains.
  EXPECT_EQ(empty->scrollView->contentSize.height, 10) << "laid out as a list without pictures";
}

// A cut reply leaves nothing to lay out: the page says the photos could not
// be loaded, and a tap on that loads them again.
TEST_F(GalleryGrid, ACutReplySaysTheContentCouldNotBeLoadedAndATapRetries) {
  // The feed on the server is complete from the start and just its delivery is cut, so lifting the
  // fault is enough for the retry to find four photos.
  writeFeed("gallery@tab_id=70", galleryReply(4, 100, 100));
  server->setFault("/iphone/gallery.php", zvserver::Fault::truncatedBody());
  auto gallery = openGallery();
  ASSERT_TRUE(gallery);
  EXPECT_TRUE(buttonFrames(*gallery).empty());
  EXPECT_GOLDEN(tree(), "gallery-failed");

  server->clearFaults();
  // The text has to match the notice exactly, line break included, because the driver finds what
  // to tap by it.
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  // The tap starts a new load, which has to finish before the buttons are counted.
  settleScreen(gallery);
  EXPECT_EQ(buttonFrames(*gallery).size(), 4u);
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
}

TEST_F(GalleryGrid, AThumbnailOpensTheViewerOnItsPhotoAndSlideshowOnTheFirst) {
  writeFeed("gallery@tab_id=70", galleryReply(7, 100, 100));
  auto gallery = openGallery();
  ASSERT_TRUE(gallery);
  ASSERT_TRUE(driver.tap("Photo 3"));
  auto viewer = std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(viewer) << "pushed in the tab-bar layout";
  // Pages count from zero while labels count from one, so Photo 3 is page 2, and its offset is 2 *
  // 320 = 640.
  EXPECT_EQ(viewer->currentPage(), 2u);
  EXPECT_EQ(viewer->pagingScrollView->contentOffset().x, 640);
  EXPECT_FALSE(viewer->slideShowRunning);
  ASSERT_TRUE(driver.goBack());

  // The slideshow is started after another photo has been viewed, which would show up a page
  // number left over from that visit.
  ASSERT_TRUE(driver.tap("Slideshow"));
  viewer = std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->currentPage(), 0u) << "page 0 even after another thumbnail was opened";
  EXPECT_TRUE(viewer->slideShowRunning);
  EXPECT_TRUE(driver.findText("Stop Slideshow"));
  // The gallery's own pointer has to follow the newest viewer, not the one opened by the
  // thumbnail.
  EXPECT_EQ(gallery->photoView, viewer);
}

TEST_F(GalleryGrid, ALongGridHoldsAndFetchesTheRowsOnScreenAndTapsTheRightPhotoAfterAScroll) {
  // The list is far longer than a screen, so building or fetching it whole would show at once in
  // the counts below.
  writeFeed("gallery@tab_id=70", galleryReply(600, 100, 100));
  auto gallery = openGallery();
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->scrollView->contentSize.height, 5 + 200 * 105 + 105) << "200 rows of three";
  // 416 points show rows 0 to 3 of 105 each.
  EXPECT_EQ(buttonFrames(*gallery).size(), 12u);
  // Row 3 starts at 5 + 3 * 105 = 320, inside the 416 visible points, and row 4 at 425, outside
  // them; four rows of three make 12.
  EXPECT_EQ(server->requestsTo("/gallery_thumbnails.php").size(), 12u);

  // Four rows and a little down: rows 4 to 8 show.
  ASSERT_TRUE(driver.scroll(gallery->scrollView, 0, 4 * 105 + 20));
  // The newly shown thumbnails have to finish loading before the frames and requests are read.
  settleAll();
  auto frames = buttonFrames(*gallery);
  // The visible part now runs from 440 to 856. Row 3 ended at 420 and row 8 starts at 845, so five
  // rows of three remain.
  ASSERT_EQ(frames.size(), 15u);
  EXPECT_EQ(frames.front(), platform::Rect(4, 5 + 4 * 105, 100, 100));
  EXPECT_EQ(frames.back(), platform::Rect(214, 5 + 8 * 105, 100, 100));
  std::set<std::string> asked;
  // Collected as a set, so a thumbnail fetched twice counts once: 12 from the first screen and
  // photos 13 to 27 from the second make 27.
  for (const auto& t : server->requestsTo("/gallery_thumbnails.php")) asked.insert(t.query[0].second);
  EXPECT_EQ(asked.size(), 27u);
  EXPECT_TRUE(asked.count("13") && asked.count("27") && !asked.count("28"));
  EXPECT_FALSE(driver.findText("Photo 1")) << "rows scrolled away leave the grid";

  ASSERT_TRUE(driver.tap("Photo 20"));
  auto viewer = std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(viewer);
  // Photo 20 lies in row 6, on a button that came in with the scroll; page 19 shows that it
  // carries the photo's place in the list and not its place on screen.
  EXPECT_EQ(viewer->currentPage(), 19u);
  ASSERT_TRUE(driver.goBack());

  // Back to the top: the first photos again, on the buttons used for the others.
  ASSERT_TRUE(driver.scroll(gallery->scrollView, 0, -(4 * 105 + 20)));
  ASSERT_TRUE(driver.tap("Photo 2"));
  viewer = std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(viewer);
  // A button that kept its earlier photo after being reused would open the wrong page here.
  EXPECT_EQ(viewer->currentPage(), 1u);
}

TEST_F(GalleryGrid, InTheGridLayoutTheContainerTakesTheViewerAndTheSlideshowButton) {
  // The layout is switched before the gallery opens, because the Slideshow button is already
  // expected with the shell once it has.
  shell->grid = true;
  writeFeed("gallery@tab_id=70", galleryReply(2, 100, 100));
  auto gallery = openGallery();
  ASSERT_TRUE(gallery);
  ASSERT_FALSE(shell->leftButtons.empty());
  EXPECT_EQ(shell->leftButtons.back(), (std::pair<int, std::string>{-1, "Slideshow"}));
  ASSERT_TRUE(driver.tap("Photo 2"));
  ASSERT_EQ(shell->opened.size(), 1u);
  auto viewer = std::dynamic_pointer_cast<PhotoViewController>(shell->opened[0]);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->currentPage(), 1u);
  // The viewer went to the shell's list of opened screens, so the gallery has to be still on top.
  EXPECT_EQ(navigation->topViewController(), gallery) << "nothing is pushed in the grid layout";
}

TEST_F(GalleryGrid, AHandedInListShowsReadyAddressesAndARecordWithoutOneStillOpens) {
  auto gallery = std::make_shared<GalleryViewController>();
  // Both flags are set before the window shows the screen, so that it does not ask gallery.php for
  // a feed when it loads.
  gallery->loadFromPhotoList = true;
  gallery->loadFromThirdPartyAPI = true;
  auto nav = std::make_shared<platform::NavigationController>(gallery);
  window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // The picture is put on the server before the list is handed over, since that is what starts the
  // thumbnail loading.
  addPicture("one.png", zvtest::solidPng(100, 100, {200, 40, 40, 255}));
  gallery->makeDetailDataList(Value{{"images", Value::array({Value{{"url_small", urlOf("one.png")}, {"url_big", urlOf("one.png")}},
                                                          Value{{"url_big", urlOf("two.png")}}})},
                                    {"width", "100"},
                                    {"height", "100"}});
  settleAll();
  // This test builds its own window in place of the fixture's, so the driver has to be pointed at
  // it before any tap.
  driver = platform::Driver(window);
  EXPECT_TRUE(server->requestsTo("/iphone/gallery.php").empty());
  // Both addresses of the first record name the same picture, so a single request shows that the
  // grid did not load the large one as well.
  EXPECT_EQ(requestsFor("one.png"), 1u);
  // The second record has no small address, so it gets a button but no picture.
  EXPECT_EQ(gallery->contentView->subviews().size(), 3u) << "one thumbnail, two buttons";
  ASSERT_TRUE(driver.tap("Photo 2"));
  auto viewer = std::dynamic_pointer_cast<PhotoViewController>(nav->topViewController());
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->loadFromThirdPartyAPI);
  // The viewer works from url_big, with the wanted size added as a query, so the record without a
  // thumbnail still has a page to show.
  EXPECT_EQ(viewer->imageNameAtIndex(1), urlOf("two.png") + "?width=320&height=460");
}

}  // namespace
}  // namespace zv
