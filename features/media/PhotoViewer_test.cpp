/*
 * Drives the photo viewer mostly through the interface a user has: a local server hands out a
 * gallery feed and small PNGs, the driver taps, swipes and types, and the checks read the viewer's
 * fields, the server's request log, the alerts, the outbox and the photo album. The usual path is
 * writeGallery, then openPhoto, then gestures; the feed has to be written before the gallery tab
 * asks for it. The slideshow cases move time by advancing the run loop. The caption, viewer size
 * and empty list cases call the controller directly, with no gallery opened.
 */
#include "features/media/PhotoViewController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "features/media/GalleryViewController.h"
#include "features/media/testing/MediaTabs.h"
#include "features/media/testing/ShortenerStandIn.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/media/SavedPhotosAlbum.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Has to agree with the number spelled out in the feed name in writeGallery, or openPhoto asks for
// a feed that was never written.
constexpr int kViewerGalleryTab = 71;

class PhotoViewer : public zvtest::MediaTabs {
 protected:
  void SetUp() override {
    MediaTabs::SetUp();
    // The angle brackets and the ampersand tell escaped text from plain text: the mail body is
    // expected to hold "&amp;", while the mail subject, the tweet and the Facebook message keep
    // the characters as they are.
    platform::UserDefaults::standard().setObject(
        "settings", Value{{"AppName", "Foundry <Stage>"}, {"AppStoreURL", "https://apps.example.com/foundry?a=1&b=2"}});
  }
  void TearDown() override {
    // Undoes the retina or tablet profile some cases install; the profile is shared by the whole
    // process and would otherwise carry over into the next test.
    platform::Device::reset();
    MediaTabs::TearDown();
  }

  // count photos, served from gallery_images/, the third without a caption.
  void writeGallery(int count, const Value& extra = Value::object()) {
    Value images = Value::array();
    for (int i = 1; i <= count; ++i) {
      Value record{{"id", std::to_string(i)}, {"info", i == 3 ? "" : "<b>Stage</b>&nbsp;night " + std::to_string(i)}};
      // Keys in extra overwrite those already in the record, so a case can give each photo its own
      // width and height.
      record.update(extra);
      images.push_back(record);
      // File names count from 1 and pages from 0, so page 0 shows 1.jpg. The file is 64 by 48
      // whatever size the record claims; the album case reads that size back.
      writeStatic("gallery_images/" + std::to_string(i) + ".jpg", zvtest::solidPng(64, 48, {30, 90, 160, 255}));
    }
    writeFeed("gallery@tab_id=71", Value::array({Value{{"images", images}, {"width", "100"}, {"height", "100"}}}));
  }

  // The gallery tab, then its thumbnail n (from 1) tapped: the viewer on top.
  std::shared_ptr<PhotoViewController> openPhoto(int n) {
    gallery = std::dynamic_pointer_cast<GalleryViewController>(open(Value{{"ViewController", "GalleryViewController"},
                                                                          {"TabLabel", "Gallery"},
                                                                          {"tab_id", std::to_string(kViewerGalleryTab)}}));
    if (!gallery) return nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. Thumbnail n leads to page index n - 1.
    EXPECT_TRUE(driver.tap("Photo " + std::to_string(n)));
    // With the grid layout the viewer is looked up in the shell's list of opened controllers,
    // otherwise on the navigation stack. A failed cast gives null, which callers check before
    // going on.
    auto viewer = shell->grid ? std::dynamic_pointer_cast<PhotoViewController>(shell->opened.back())
                              : std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
    settleAll();
    return viewer;
  }

  // A finger swiped leftwards across the viewer by dx points, on to later photos.
  void swipe(double dx) {
    // The sign flips here so that a positive dx means later photos; 320 is one page on the phone.
    // A failed ASSERT leaves this helper only, and the calling test runs on.
    ASSERT_TRUE(driver.scrollAt({160, 200}, -dx, 0));
    settleAll();
  }

  // Gives "index:address " for each page in sight, with a space after the last one too, which is
  // why the expected strings end in a space.
  std::string pageAddresses(const PhotoViewController& viewer) const {
    std::string out;
    for (const auto& page : viewer.visiblePages) out += std::to_string(page->index) + ":" + page->imageView->url + " ";
    return out;
  }

  // The composer's To field (the topmost text field), typed into, and Send.
  void addressAndSend(const std::string& to) {
    std::shared_ptr<platform::View> field;
    // Fields may sit in different parents, so their tops are compared only after converting both
    // out of their own coordinates.
    for (const auto& v : driver.findAllOfClass("TextField"))
      if (!field || v->convertRect(v->bounds(), nullptr).y() < field->convertRect(field->bounds(), nullptr).y())
        field = v;
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tapView(field));
    ASSERT_TRUE(driver.type(to));
    ASSERT_TRUE(driver.tap("Send"));
    platform::RunLoop::main().runUntilIdle();
  }

  // Binary mode keeps the message's line endings untouched for the MIME reader. A file that cannot
  // be opened reads as an empty string.
  static std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::shared_ptr<GalleryViewController> gallery;
};

TEST_F(PhotoViewer, SwipesThroughTwelvePhotosWithAFixedNumberOfPages) {
  writeGallery(12);
  auto viewer = openPhoto(1);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->pagingScrollView->contentSize, (platform::Size{320 * 12, 367}));
  EXPECT_EQ(pageAddresses(*viewer), "0:" + server->baseUrl() + "/gallery_images/1.jpg ");
  EXPECT_GOLDEN(tree(), "viewer-first-photo");

  // Collects distinct page objects by address, from the visible and the recycled lists alike, so a
  // page made anew for each photo would push the count past two.
  std::set<const ImageScrollView*> made;
  for (int i = 1; i < 12; ++i) {
    swipe(320);
    EXPECT_EQ(viewer->currentPage(), static_cast<std::size_t>(i));
    EXPECT_EQ(viewer->visiblePages.size(), 1u);
    // Each page sits 5 points in from both sides of its 320-point slot: page 1 starts at 325 and
    // is 310 wide.
    EXPECT_EQ(viewer->visiblePages[0]->frame(), platform::Rect(320 * i + 5, 0, 310, 367));
    for (const auto& page : viewer->visiblePages) made.insert(page.get());
    for (const auto& page : viewer->recycledPages) made.insert(page.get());
  }
  EXPECT_LE(made.size(), 2u) << "pages are reused, not made anew";
  EXPECT_EQ(pageAddresses(*viewer), "11:" + server->baseUrl() + "/gallery_images/12.jpg ");
  // Under way between two photos, both pages show.
  viewer->pagingScrollView->setContentOffset({320 * 10 + 100, 0});
  // The offset is 3300, so the view spans 3300 to 3620 and crosses the border at 3520 between
  // pages 10 and 11.
  EXPECT_EQ(viewer->visiblePages.size(), 2u);
  EXPECT_EQ(server->requestsTo("/gallery_images/1.jpg").size(), 1u) << "the photo was read once and kept";
}

TEST_F(PhotoViewer, TheCaptionShowsTheTextAloneAndATapTogglesIt) {
  writeGallery(4);
  auto viewer = openPhoto(2);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(viewer->label);
  // The raw text is "<b>Stage</b>&nbsp;night 2". The tags become spaces, the "&nbsp;" is dropped
  // and the ends are trimmed, so the space before "night" comes from the closing tag.
  EXPECT_EQ(viewer->label->text, "Stage night 2");
  EXPECT_FALSE(viewer->label->hidden);
  platform::Rect caption = viewer->label->frame();
  // The caption is placed in the paging view's content, not on the screen, so for page 1 it starts
  // one page width in, at 326.
  EXPECT_EQ(caption.x(), 320 + 6);
  EXPECT_EQ(caption.width(), 320 - 12);
  EXPECT_EQ(caption.maxY(), 367 - 12 + 5) << "its band ends 7 points above the bottom";

  ASSERT_TRUE(driver.tapAt({160, 100}));
  EXPECT_TRUE(viewer->label->hidden);
  ASSERT_TRUE(driver.tapAt({160, 100}));
  EXPECT_FALSE(viewer->label->hidden);

  swipe(320);  // the photo without a caption
  // The second tap turned captions back on, yet an empty text still hides the label, so no bare
  // band is left over the photo.
  EXPECT_TRUE(viewer->label->hidden);
  EXPECT_EQ(viewer->label->text, "");
}

TEST(PhotoViewerCaption, FlattensTagsDropsNonBreakingSpacesAndTrims) {
  // Spaces inside the text are not merged: "</p><p>" leaves two between "Two" and "lines". A "<"
  // with no later ">" stays as text, and a value that is not a string, such as 42, gives an empty
  // caption.
  struct Case {
    Value info;
    std::string caption;
  } cases[] = {
      {"<b>Harbour</b>&nbsp;at dusk", "Harbour at dusk"},
      {"<p>Two</p><p>lines</p>", "Two  lines"},
      {"  plain text\n", "plain text"},
      {"a < b without an end", "a < b without an end"},
      {"", ""},
      {nullptr, ""},
      {42, ""},
  };
  for (const auto& c : cases) {
    Value record = Value::object();
    // A null case leaves the key out altogether, so it covers a record without "info".
    if (!c.info.is_null()) record["info"] = c.info;
    EXPECT_EQ(PhotoViewController::captionText(record), c.caption) << c.info.dump();
  }
  // Flattening alone keeps the space each tag leaves; trimming is done by captionText. No text in
  // gives no text out, as distinct from an empty string.
  EXPECT_EQ(PhotoViewController::flattenHTML(std::string("<i>x</i>")), " x ");
  EXPECT_EQ(PhotoViewController::flattenHTML(std::nullopt), std::nullopt);
}

TEST_F(PhotoViewer, TheSlideshowTurnsAPageEveryFourSecondsAndStopsAtTheEnd) {
  writeGallery(3);
  auto viewer = openPhoto(2);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(driver.goBack());
  ASSERT_TRUE(driver.tap("Slideshow"));
  // The viewer is fetched again from the stack because the earlier one was left with goBack. The
  // show starts at page 0, although photo 2 was the last one looked at.
  viewer = std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->currentPage(), 0u);

  // 3.9 s and then 0.1 s pin the turn to the 4 s mark: not before it, and no later.
  platform::RunLoop::main().advance(platform::Duration(3.9));
  EXPECT_EQ(viewer->currentPage(), 0u);
  platform::RunLoop::main().advance(platform::Duration(0.1));
  EXPECT_EQ(viewer->currentPage(), 1u);
  EXPECT_EQ(viewer->label->frame().x(), 320 + 6) << "the caption travels with the page";
  platform::RunLoop::main().advance(platform::Duration(4.0));
  EXPECT_EQ(viewer->currentPage(), 2u);
  // Reaching the last page does not end the show; the next step, 4 s later, finds no further page
  // and stops it.
  EXPECT_TRUE(viewer->slideShowRunning);
  platform::RunLoop::main().advance(platform::Duration(4.0));
  EXPECT_EQ(viewer->currentPage(), 2u) << "no wrap to the first photo";
  EXPECT_FALSE(viewer->slideShowRunning);
  settleAll();
  EXPECT_GOLDEN(tree(), "viewer-slideshow-ended");

  ASSERT_TRUE(driver.tap("Slideshow")) << "the button starts it again";
  EXPECT_TRUE(viewer->slideShowRunning);
  ASSERT_TRUE(driver.tap("Stop Slideshow"));
  EXPECT_FALSE(viewer->slideShowRunning);
  platform::RunLoop::main().advance(platform::Duration(8.0));
  EXPECT_EQ(viewer->currentPage(), 2u);
}

TEST_F(PhotoViewer, LeavingTheViewerStopsTheSlideshow) {
  writeGallery(3);
  auto viewer = openPhoto(1);
  ASSERT_TRUE(viewer);
  viewer->startSlideShow();
  ASSERT_TRUE(driver.goBack());
  EXPECT_FALSE(viewer->slideShowRunning);
  platform::RunLoop::main().advance(platform::Duration(8.0));
  // The test still holds the viewer after it has left the stack, so a step left scheduled could
  // still scroll it. Two intervals pass and the offset stays at 0.
  EXPECT_EQ(viewer->pagingScrollView->contentOffset().x, 0);
}

TEST_F(PhotoViewer, ARecordsOwnSizeFitsThePageAndZoomsInToItsPixels) {
  platform::DeviceProfile retina = platform::DeviceProfile::phone();
  retina.screenScale = 2;
  // The profile and the grid layout are set before the viewer opens, so that it is laid out by
  // them: 416 points high instead of the 367 with a tab bar.
  platform::Device::setProfile(retina);
  shell->grid = true;
  // One size is a string and the other a number on purpose; the viewer has to read both forms.
  writeGallery(2, Value{{"width", "320"}, {"height", 480}});
  auto viewer = openPhoto(1);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->pagingScrollView->frame(), platform::Rect(0, 0, 320, 416));
  auto page = viewer->visiblePage(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->frame().size, (platform::Size{310, 416}));
  // The smaller ratio wins so that the whole photo fits: 310/320 is about 0.97 and 416/480 about
  // 0.87, so height decides. The photo is then about 277.3 wide, with about 16.3 points free on
  // either side.
  EXPECT_NEAR(page->zoomScale(), 416.0 / 480.0, 1e-9);
  EXPECT_EQ(page->maximumZoomScale, 1.0);
  page->layoutIfNeeded();
  platform::Rect shown = page->imageView->convertRect(page->imageView->bounds(), page.get());
  EXPECT_NEAR(shown.width(), 320 * 416.0 / 480.0, 1e-6);
  EXPECT_NEAR(shown.x(), (310 - shown.width()) / 2, 1e-6) << "centred across the page";
  EXPECT_NEAR(shown.y(), 0, 1e-6);
  page->setZoomScale(5);
  // A zoom of 5 is held to the maximum of 1, where the content has the record's own 320 by 480.
  EXPECT_EQ(page->zoomScale(), 1.0);
  EXPECT_EQ(page->contentSize, (platform::Size{320, 480}));
}

TEST_F(PhotoViewer, ViewerSizeFollowsTheLayoutTheBannerAndTheMusicBar) {
  // On the phone the tab bar costs 49 points (416 to 367), the music bar 40 and the ad 50. With an
  // ad the music bar no longer counts: 367 - 50 = 317. The tablet loses the same 49 and 40 from
  // 960, but 115 for its ad.
  struct Case {
    const char* name;
    bool pad, grid;
    Value settings;
    platform::Size size;
  } cases[] = {
      {"phone tab bar", false, false, Value::object(), {320, 367}},
      {"phone grid", false, true, Value::object(), {320, 416}},
      {"phone music", false, false, Value{{"MusicOnFront", "1"}}, {320, 327}},
      {"phone ad, music ignored", false, false, Value{{"AdWhirlID", "x"}, {"MusicOnFront", "1"}}, {320, 317}},
      {"tablet tab bar", true, false, Value::object(), {768, 911}},
      {"tablet grid music", true, true, Value{{"MusicOnFront", "1"}}, {768, 920}},
      {"tablet ad", true, true, Value{{"AdWhirlID", "x"}}, {768, 845}},
  };
  for (const auto& c : cases) {
    platform::Device::setProfile(c.pad ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    shell->grid = c.grid;
    // Replaces the whole settings object, including the app name from SetUp, so no case inherits
    // an ad or music bar from the one before.
    platform::UserDefaults::standard().setObject("settings", c.settings);
    EXPECT_EQ(PhotoViewController::viewerSize(), c.size) << c.name;
  }
}

TEST_F(PhotoViewer, SharesTheShortLinkByMailAndAFailedShorteningSharesTheLongOne) {
  zvtest::ShortenerStandIn shortener;
  ASSERT_TRUE(shortener.started());
  writeGallery(3);
  auto viewer = openPhoto(2);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(driver.tap("Action"));
  EXPECT_GOLDEN(tree(), "viewer-share-sheet");
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  // The composer comes up only after the shortener has answered, so the test waits for it instead
  // of looking straight after the button.
  ASSERT_TRUE(runUntil([&] { return !shell->presented.empty(); }));
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(mail);
  auto sent = shortener.server().requestsTo(zvtest::ShortenerStandIn::kShortenPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].queryValue("uri"), server->baseUrl() + "/gallery_images/2.jpg");
  EXPECT_EQ(viewer->imageURL, shortener.shortAddress());
  addressAndSend("friend@example.com");

  // From here the shortener answers 500. Sharing must go on with the photo's long address rather
  // than stop or reuse the earlier short link.
  shortener.server().setFault(zvtest::ShortenerStandIn::kShortenPath, zvserver::Fault::httpStatus(500));
  ASSERT_TRUE(driver.tap("Action"));
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  // The shell's list keeps the first composer after it has been sent, so the second one shows as a
  // count of two.
  ASSERT_TRUE(runUntil([&] { return shell->presented.size() == 2; }));
  EXPECT_EQ(viewer->imageURL, server->baseUrl() + "/gallery_images/2.jpg");
  addressAndSend("friend@example.com");

  auto outbox = platform::Outbox::list();
  ASSERT_EQ(outbox.size(), 2u);
  auto firstMessage = servicestest::readMime(readWhole(platform::Outbox::folder() / outbox[0]));
  EXPECT_EQ(firstMessage.header("subject"), "Foundry <Stage> iPhone app");
  // The body may come as a multipart message or as a single part; the text is taken from the first
  // part if there is one.
  std::string first = firstMessage.parts.empty() ? firstMessage.body : firstMessage.parts[0].body;
  EXPECT_NE(first.find("<a href=\"" + shortener.shortAddress() + "\">"), std::string::npos) << first;
  EXPECT_NE(first.find("https://apps.example.com/foundry?a=1&amp;b=2"), std::string::npos) << first;
  auto secondMessage = servicestest::readMime(readWhole(platform::Outbox::folder() / outbox[1]));
  std::string second = secondMessage.parts.empty() ? secondMessage.body : secondMessage.parts[0].body;
  EXPECT_NE(second.find(server->baseUrl() + "/gallery_images/2.jpg"), std::string::npos) << second;

  // Back from the composer, swiping still tiles pages.
  swipe(320);
  EXPECT_EQ(viewer->currentPage(), 2u);
  EXPECT_EQ(pageAddresses(*viewer), "2:" + server->baseUrl() + "/gallery_images/3.jpg ");
}

TEST_F(PhotoViewer, SharesThePhotoOnTwitterAndFacebook) {
  zvtest::SocialStandIn social;
  zvtest::ShortenerStandIn::mountOn(social.server());
  writeGallery(3);
  auto viewer = openPhoto(2);
  ASSERT_TRUE(viewer);

  // Twitter: the short address in the status, signed with the stand-in's pair.
  ASSERT_TRUE(driver.tap("Action"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  ASSERT_TRUE(runUntil([&] { return !social.verifiedStatuses().empty(); }));
  EXPECT_EQ(social.rejectedTwitterRequests(), 0);
  EXPECT_EQ(social.verifiedStatuses(),
            std::vector<std::string>{"I just looked at " + zvtest::ShortenerStandIn::shortAddressOn(social.server()) +
                                     " inside Foundry <Stage>, using their mobile app. Check it out! "
                                     "https://apps.example.com/foundry?a=1&b=2"});
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  // Clears the tweet's alert, which would otherwise be counted with the Facebook one when exactly
  // one is expected below.
  platform::AlertView::discardAll();

  // Facebook: the photo shown, with its caption.
  ASSERT_TRUE(driver.tap("Action"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  ASSERT_TRUE(runUntil([&] { return viewer->facebookPostsInFlight() == 0; }));
  auto photos = social.server().requestsTo("/graph/me/photos");
  ASSERT_EQ(photos.size(), 1u);
  // The text is accepted in either form field, "message" or "caption". It carries no photo link,
  // as the photo itself goes along as a file.
  EXPECT_EQ(photos[0].formValue("message").value_or(photos[0].formValue("caption").value_or("")),
            "I just looked at this photo at Foundry <Stage> using their mobile app, check it out! "
            "https://apps.example.com/foundry?a=1&b=2");
  EXPECT_EQ(photos[0].files.size(), 1u);
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message, "Successfully posted");
}

TEST_F(PhotoViewer, SavesALoadedPhotoAndSaysSoOnlyAfterTheWrite) {
  writeGallery(2);
  // Only the file goes; the feed still lists the photo, so the viewer has a page for it whose
  // image cannot load.
  std::filesystem::remove(fixtures.path() / "static" / "gallery_images" / "2.jpg");
  auto viewer = openPhoto(1);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(driver.tap("Action"));
  ASSERT_TRUE(driver.pressAlertButton("Save to Photo Album"));
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, "Success");
  EXPECT_EQ(alerts[0]->message, "Image is stored in Photo gallery");
  ASSERT_EQ(platform::SavedPhotosAlbum::list(), std::vector<std::string>{"IMG_0001.png"});
  auto saved = platform::Image::fromFile(platform::SavedPhotosAlbum::folder() / "IMG_0001.png");
  ASSERT_TRUE(saved);
  // The album gets the image as served, 64 by 48, not the 100 by 100 stated in the feed.
  EXPECT_EQ(saved->size(), (platform::Size{64, 48}));
  // Closes the first alert so that the single alert counted after the second save is the new one.
  ASSERT_TRUE(driver.pressAlertButton("Ok"));

  swipe(320);  // a photo the server does not have
  ASSERT_TRUE(driver.tap("Action"));
  ASSERT_TRUE(driver.pressAlertButton("Save to Photo Album"));
  alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, "Error");
  // The count is still one: the failed save added nothing to the album.
  EXPECT_EQ(platform::SavedPhotosAlbum::list().size(), 1u);
}

TEST_F(PhotoViewer, AnEmptyListHasNoPagesAndNothingToShare) {
  auto viewer = std::make_shared<PhotoViewController>();
  viewer->setImgData(Value::array());
  // Asking for the view builds it; the paging view and the label checked below exist only from
  // then on.
  viewer->view();
  viewer->setPage(0);
  EXPECT_EQ(viewer->pagingScrollView->contentSize.width, 0);
  EXPECT_TRUE(viewer->visiblePages.empty());
  EXPECT_TRUE(viewer->label->hidden);
  viewer->twitterPost = false;
  // With no record there is no address to shorten, so the call has to end without a link and
  // without leaving the spinner running. The spinner may not have been made at all, hence the null
  // check.
  viewer->postImageURLForShorterner();
  EXPECT_EQ(viewer->imageURL, "");
  EXPECT_FALSE(viewer->activityIndicator && viewer->activityIndicator->isAnimating());
}

}  // namespace
}  // namespace zv
