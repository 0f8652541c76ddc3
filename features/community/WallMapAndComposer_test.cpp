/*
 * Drives the community wall's map, photo grid and composer through taps, then checks the screens,
 * the requests the test server recorded and the golden pictures. Replies and pictures are written
 * before the wall opens or reloads, because what the wall shows is whatever the server holds at
 * that moment. Gates and faults on the server hold, slow or break single replies, so that late
 * pictures, running uploads and lost answers happen in a fixed order. The run loop is then driven
 * until the effect is seen or the work is done, and only then are counts and pixels read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "features/community/CommentVC.h"
#include "features/community/FWPhotosVC.h"
#include "features/community/FanwallAnnotation.h"
#include "features/community/FanwallAnnotationView.h"
#include "features/community/MapVC.h"
#include "features/community/testing/WallTabs.h"
#include "features/media/PhotoViewController.h"
#include "framework/content/MultipartFormBody.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/system/Application.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::wallPosts;

// Latitude and longitude are taken as Value, so a caller can pass text such as "50.3650", a number
// such as 50.3671, or "" for a post without a place.
Value wallPinPost(const std::string& id, const std::string& name, Value latitude, Value longitude,
                  const std::string& picture) {
  return Value{{"id", id},          {"name", name},         {"comment", name + " was here"}, {"time_ago", "now"},
               {"image", picture}, {"uploadedImage", ""}, {"latitude", latitude},         {"longitude", longitude}};
}

class WallMapTab : public zvtest::WallTabs {
 protected:
  void SetUp() override {
    WallTabs::SetUp();
    // Each poster gets one plain colour of their own, so a single pixel read back from a pin tells
    // whose picture it holds.
    addPicture("maya.png", zvtest::solidPng(50, 50, {200, 60, 40, 255}));
    addPicture("tom.png", zvtest::solidPng(50, 50, {40, 60, 200, 255}));
    addPicture("ana.png", zvtest::solidPng(50, 50, {40, 180, 60, 255}));
  }
  // Annotations of other kinds are skipped by the cast. The pins keep the map's order, and the
  // tests rely on that when they take pins[0] as the first post that has a place.
  std::vector<std::shared_ptr<FanwallAnnotation>> wallPins(MapVC& map) const {
    std::vector<std::shared_ptr<FanwallAnnotation>> pins;
    for (const auto& a : map.mapView->annotations())
      if (auto pin = std::dynamic_pointer_cast<FanwallAnnotation>(a)) pins.push_back(pin);
    return pins;
  }
  // Gives nullptr when the map has no view for the pin or the view is of another kind, so callers
  // test the result before using it.
  std::shared_ptr<FanwallAnnotationView> pinView(MapVC& map, const std::shared_ptr<FanwallAnnotation>& pin) const {
    return std::dynamic_pointer_cast<FanwallAnnotationView>(map.mapView->viewForAnnotation(pin));
  }
  // Picture loads run on the queue held by the pin view, so those queues are emptied first and
  // settleAll then deals with what the loads left behind. In the other order a load could finish
  // after the settling and the checks would read a pin without its picture.
  void settlePins(MapVC& map) {
    for (const auto& pin : wallPins(map))
      if (auto view = pinView(map, pin)) view->previewQueue->waitUntilAllOperationsAreFinished();
    settleAll();
  }
  // The switch to the map takes kSwitchSeconds, which must pass before the pins are looked at. The
  // wall has to be open already, since the tap is on its Location button.
  void showMap(FanWallManagerViewController& manager) {
    ASSERT_TRUE(driver.tap("Location"));
    advance(FanWallManagerViewController::kSwitchSeconds);
    settlePins(*manager.mapController);
  }
};

// Five posts give two pins. Tom lacks a longitude, Kit has neither coordinate, and Lee has both
// coordinates but an empty picture address. Maya's coordinates are text and Ana's are numbers, so
// both forms have to be read.
TEST_F(WallMapTab, EveryPostWithBothCoordinatesIsAPinShowingThePostersPicture) {
  Value page = Value::array({wallPinPost("1", "Maya", "50.3650", "-4.1420", urlOf("maya.png")),
                             wallPinPost("2", "Tom", "50.3664", "", urlOf("tom.png")),
                             wallPinPost("3", "Ana", 50.3671, -4.1395, urlOf("ana.png")),
                             wallPinPost("4", "Kit", "", "", ""),
                             wallPinPost("5", "Lee", "50.3640", "-4.1440", "")});
  // Kit's latitude is taken out altogether while the longitude stays as empty text, so a missing
  // key and an empty value are both met on one page.
  page[4].erase("latitude");
  writeWallPage(0, page);
  auto manager = openWall();
  ASSERT_TRUE(manager);
  showMap(*manager);
  auto map = manager->mapController;
  auto pins = wallPins(*map);
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0]->title(), "Maya");
  EXPECT_EQ(pins[0]->pinViewDisplayImageUrl(), urlOf("maya.png"));
  EXPECT_FLOAT_EQ(static_cast<float>(pins[0]->coordinate().latitude), 50.3650f);
  EXPECT_EQ(pins[1]->title(), "Ana");
  // The map centres on the first pin and shows 1800 m across its narrower
  // side (here its width), a little more down its height.
  const auto& shown = map->mapView->region();
  // A degree of latitude is about 111320 m, but a degree of longitude shrinks with the cosine of
  // the latitude. At 50.365 degrees the cosine is about 0.638, so a degree of longitude is about
  // 71010 m and 1800 m across is about 0.0253 degrees.
  const double metresPerDegree = 111320.0;
  EXPECT_NEAR(shown.center.latitude, 50.3650, 1e-4);
  const platform::Size mapSize = map->mapView->frame().size;
  // The 1800 m belong to the narrower side, so the two checks below hold only for a map that is
  // taller than it is wide.
  ASSERT_LT(mapSize.width, mapSize.height);
  EXPECT_NEAR(shown.span.longitudeDelta * std::cos(shown.center.latitude * M_PI / 180.0) * metresPerDegree, 1800, 1);
  EXPECT_NEAR(shown.span.latitudeDelta * metresPerDegree, 1800 * mapSize.height / mapSize.width, 1);
  auto maya = pinView(*map, pins[0]);
  ASSERT_TRUE(maya && maya->preview);
  EXPECT_EQ(maya->preview->pixelAt(10, 10), (platform::Image::Pixel{200, 60, 40, 255}));
  EXPECT_EQ(maya->frame().size, (platform::Size{68, 80}));
  // The count of loads is shared by all pin views, and the network indicator must be off once it
  // is back at zero.
  EXPECT_EQ(FanwallAnnotationView::loadsUnderWay(), 0);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_GOLDEN(tree(), "wall-map");

  // A tapped pin's callout says the poster's name only.
  ASSERT_TRUE(driver.tapView(maya));
  EXPECT_GOLDEN(tree(), "wall-map-callout");

  // A page without posts (Near By, nobody about) keeps the pins shown.
  writeReply("comment_list", "latitude=50.365200&offset=0&tab_id=404", "[]");
  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  EXPECT_EQ(wallPins(*map).size(), 2u);
}

// The first page has Maya alone, and the Near By reply has Tom and Ana. Changing tabs takes Maya's
// pin away while its picture is still loading, and the map hands the same view to Tom, so her late
// picture would land on his pin if it were not dropped.
TEST_F(WallMapTab, AReusedPinShowsItsNewPostsPictureAndALatePictureIsDropped) {
  writeWallPage(0, Value::array({wallPinPost("1", "Maya", "50.3650", "-4.1420", urlOf("maya.png"))}));
  writeReply("comment_list", "latitude=50.365200&offset=0&tab_id=404",
             Value::array({wallPinPost("2", "Tom", "50.3664", "-4.1402", urlOf("tom.png")),
                           wallPinPost("3", "Ana", "50.3671", "-4.1395", urlOf("ana.png"))})
                 .dump());
  // Maya's picture is asked for by her row, then by her pin; the pin's is
  // held until her pin has become Tom's.
  // Shared with the handler, which the server keeps past this test's end: a
  // test that stops early leaves a server thread in it, and the gate opens
  // on the way out.
  auto mayaHeld = std::make_shared<zvtest::ReplyGate>();
  // Atomic because the handler counts on a server thread while the test reads the number on its
  // own.
  auto mayaAsked = std::make_shared<std::atomic<int>>(0);
  struct OpenOnTheWayOut {
    std::shared_ptr<zvtest::ReplyGate> gate;
    ~OpenOnTheWayOut() { gate->open(); }
  } openOnTheWayOut{mayaHeld};
  server->setHandler("/pics/maya.png", [mayaHeld, mayaAsked](const zvserver::RecordedRequest&) {
    // The first request, from the row, passes at once, and the second, from the pin, waits at the
    // gate. The empty optional returned afterwards leaves the answer to the server, which then
    // sends the picture as usual.
    if (++*mayaAsked > 1) mayaHeld->waitUntilOpen();
    return std::optional<zvserver::Reply>();
  });
  auto manager = openWall();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(driver.tap("Location"));
  advance(FanWallManagerViewController::kSwitchSeconds);
  auto map = manager->mapController;
  auto first = pinView(*map, wallPins(*map).at(0));
  ASSERT_TRUE(first);
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  // Her pin's read is at the server.
  ASSERT_TRUE(runUntil([&] { return mayaAsked->load() >= 2; }));

  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  auto pins = wallPins(*map);
  ASSERT_EQ(pins.size(), 2u);
  auto tom = pinView(*map, pins[0]);
  auto ana = pinView(*map, pins[1]);
  // The same view object must come back, since the late picture is a danger only to a view that
  // has been reused.
  EXPECT_EQ(tom, first) << "the map reuses the pin it took away";
  EXPECT_EQ(tom->url_profile_image, urlOf("tom.png"));
  // Tom's and Ana's pictures arrive; one pin done leaves the indicator on while another loads.
  EXPECT_TRUE(runUntil([&] { return tom->preview && ana->preview; }));
  // Then Maya's, held by the server until now.
  mayaHeld->open();
  settleWorkUnderWay();
  settlePins(*map);
  // Tom's picture is blue (40, 60, 200) and Maya's is red (200, 60, 40), so one pixel shows which
  // of them won.
  EXPECT_EQ(tom->preview->pixelAt(10, 10), (platform::Image::Pixel{40, 60, 200, 255})) << "Maya's late picture was dropped";
  EXPECT_EQ(ana->preview->pixelAt(10, 10), (platform::Image::Pixel{40, 180, 60, 255}));
  EXPECT_EQ(FanwallAnnotationView::loadsUnderWay(), 0);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

// --- the photo grid

struct WallGridCase {
  const char* name;
  bool tablet;
  int photos;
  // The expected top left corner of each thumbnail, in the order of the posts. The number of
  // corners is also the number of thumbnails expected.
  std::vector<platform::Point> cells;
  double contentHeight;
};

class WallPhotoGrid : public zvtest::WallTabs, public ::testing::WithParamInterface<WallGridCase> {};

TEST_P(WallPhotoGrid, LaysThumbnailsInRowsAcrossTheScreen) {
  const auto& c = GetParam();
  // The profile is set before the wall opens, so the grid is laid out for the tablet's width from
  // the start.
  if (c.tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
  Value page = wallPosts(1, c.photos);
  // The {{base}} mark is replaced by the server's own address when the page is served, so each
  // post ends up with the address that urlOf gives for its photo.
  for (auto& post : page) post["uploadedImage"] = "{{base}}/pics/photo-" + platform::stringValue(post, "id") + ".png";
  writeWallPage(0, page);
  auto manager = openWall();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(driver.tap("Gallery"));
  advance(FanWallManagerViewController::kSwitchSeconds);
  auto grid = manager->fwphotosController;
  auto thumbnails = grid->scrollview->subviews();
  ASSERT_EQ(thumbnails.size(), c.cells.size());
  for (std::size_t i = 0; i < c.cells.size(); ++i) {
    EXPECT_EQ(thumbnails[i]->frame().origin, c.cells[i]) << "thumbnail " << i;
    // The tag is the thumbnail's index from 0, in step with the order of the photos.
    EXPECT_EQ(thumbnails[i]->tag, static_cast<int>(i));
  }
  EXPECT_DOUBLE_EQ(grid->scrollview->contentSize.height, c.contentHeight);
  if (!c.tablet) EXPECT_GOLDEN(tree(), "wall-photo-grid");
}

// On the phone the columns are 106 apart and the rows 108, three to a row, so seven photos fill
// rows of 3, 3 and 1 and the content is 3 x 108 = 324 high. On the tablet both steps are 192 with
// four to a row, so five photos need two rows and 2 x 192 = 384.
INSTANTIATE_TEST_SUITE_P(
    Devices, WallPhotoGrid,
    ::testing::Values(WallGridCase{"SevenOnAPhone", false, 7,
                                   {{0, 0}, {106, 0}, {212, 0}, {0, 108}, {106, 108}, {212, 108}, {0, 216}}, 324},
                      WallGridCase{"FiveOnATablet", true, 5, {{0, 0}, {192, 0}, {384, 0}, {576, 0}, {0, 192}}, 384}),
    [](const auto& info) { return std::string(info.param.name); });

// The labels count from 1 and the viewer's pages from 0, so "Photo 3" opens page 2. The viewer
// gets all four photos, each with a small address that asks for 100 by 100, the full address, and
// the post's text as its caption.
TEST_F(WallMapTab, AThumbnailOpensTheViewerOnItsPhotoAmongAllOfThem) {
  Value page = wallPosts(1, 4);
  for (auto& post : page) post["uploadedImage"] = "{{base}}/pics/photo-" + platform::stringValue(post, "id") + ".png";
  writeWallPage(0, page);
  auto manager = openWall();
  ASSERT_TRUE(driver.tap("Gallery"));
  advance(FanWallManagerViewController::kSwitchSeconds);
  ASSERT_TRUE(driver.tap("Photo 3"));
  auto viewer = topAs<PhotoViewController>();
  ASSERT_TRUE(viewer);
  ASSERT_EQ(viewer->imgData().size(), 4u);
  EXPECT_EQ(viewer->currentPage(), 2u);
  EXPECT_EQ(viewer->imgData()[2], (Value{{"url_small", urlOf("photo-3.png") + "?width=100&height=100"},
                                         {"url_big", urlOf("photo-3.png")},
                                         {"info", "Post number 3"}}));
}

// --- the composer

class WallComposerTab : public zvtest::WallTabs {
 protected:
  void SetUp() override {
    WallTabs::SetUp();
    standIn_ = std::make_unique<zvtest::SocialStandIn>();
    writeWallPage(0, wallPosts(1, 3));
    writeReply("comment_post", "tab_id=404", "", ".txt");
    // The library holds a large noisy photo and a small plain one.
    bigPhoto_ = library_.path() / "harbour-night.png";
    // The noise makes neighbouring pixels jump, for example from 0 at (0, 0) to 138 at (1, 0), so
    // the photo compresses badly. The upload is then large enough for its progress to be seen on
    // the way.
    zvtest::paintedImage(900, 900, [](int x, int y) {
      auto v = static_cast<std::uint8_t>((x * 7919 + y * 104729) % 251);
      return platform::Image::Pixel{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 255};
    })->writePng(bigPhoto_);
    smallPhoto_ = library_.path() / "harbour-day.png";
    zvtest::solidImage(40, 30, {30, 140, 220, 255})->writePng(smallPhoto_);
    platform::ImagePickerController::setPhotoLibrary({bigPhoto_, smallPhoto_});
  }
  void TearDown() override {
    platform::ImagePickerController::setPhotoLibrary({});
    WallTabs::TearDown();
    standIn_.reset();
  }

  // Signed in with Twitter from the add button; the composer on top.
  std::shared_ptr<CommentVC> openComposer() {
    manager_ = openWall();
    if (!manager_) return nullptr;
    EXPECT_TRUE(driver.tap("Add"));
    EXPECT_TRUE(driver.pressAlertButton("Twitter"));
    EXPECT_TRUE(runUntil([&] { return manager_->signIn->m_loggedIn; }));
    platform::RunLoop::main().runUntilIdle();
    waitForPage(*manager_);
    EXPECT_TRUE(driver.tap("Add"));
    auto composer = topAs<CommentVC>();
    settleAll();
    return composer;
  }
  void pickPhoto(const std::string& file) {
    ASSERT_TRUE(driver.tap("Take a Photo"));
    ASSERT_TRUE(driver.pressAlertButton("Choose from Library"));
    ASSERT_TRUE(driver.tap(file));
    settleAll();
  }
  std::vector<zvserver::RecordedRequest> posts() const { return server->requestsTo("/iphone/comment_post.php"); }
  // Posts are answered once the gate opens.
  void holdPosts(zvtest::ReplyGate& gate) {
    // Returning an empty optional after the wait leaves the reply to the server, so a held post
    // still gets the answer written for it, or the fault set for it.
    server->setHandler("/iphone/comment_post.php", [&gate](const zvserver::RecordedRequest&) {
      gate.waitUntilOpen();
      return std::optional<zvserver::Reply>();
    });
  }

  std::shared_ptr<FanWallManagerViewController> manager_;
  zvtest::TempDir library_;
  std::filesystem::path bigPhoto_, smallPhoto_;

 private:
  std::unique_ptr<zvtest::SocialStandIn> standIn_;
};

// On a tablet the photo picker's popover hangs above the Take a Photo
// button, its arrow pointing down at it.
TEST_F(WallComposerTab, OnATabletThePhotoPopoverPointsDownAtItsButton) {
  // Set before the composer opens, since the popover belongs to the tablet layout. The button's
  // top is measured before the popover is up, and both are compared in screen coordinates, where y
  // grows downwards.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  auto button = driver.findText("Take a Photo");
  ASSERT_TRUE(button);
  const double buttonTop = button->convertRect(button->bounds(), nullptr).y();
  ASSERT_TRUE(driver.tap("Take a Photo"));
  ASSERT_TRUE(driver.pressAlertButton("Choose from Library"));
  auto popover = PhotoSourceSheet::photoPopover();
  ASSERT_TRUE(popover && popover->isPopoverVisible());
  EXPECT_LE(popover->contentFrame().maxY(), buttonTop);
  platform::Device::reset();
}

// A photo alone does not make a post. The refusal happens in the composer before anything is sent,
// so the server's log stays empty and the composer stays on top.
TEST_F(WallComposerTab, RefusesAnEmptyTextEvenWithAPhoto) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  EXPECT_GOLDEN(tree(), "wall-composer");
  pickPhoto("harbour-day.png");
  ASSERT_TRUE(driver.tap("Send"));
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Error");
  EXPECT_EQ(alert->message, "Please enter your message");
  ASSERT_TRUE(driver.pressAlertButton("Ok"));
  settleAll();
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(top(), composer);
}

TEST_F(WallComposerTab, APostWithAPhotoShowsItsProgressAndReloadsTheWall) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Sound check from the harbour wall!"));
  pickPhoto("harbour-night.png");
  ASSERT_FALSE(composer->imageData.empty());
  EXPECT_GOLDEN(tree(), "wall-composer-photo");
  // The wall's page is changed before Send, so that finding "Newest 0" at the top afterwards can
  // only come from a reload.
  writeWallPage(0, wallPosts(0, 20, "Newest"));
  // The server answers once the bar has shown the whole body sent.
  zvtest::ReplyGate answer;
  holdPosts(answer);
  ASSERT_TRUE(driver.tap("Send"));
  std::vector<double> seen;
  // A value is noted only when it differs from the last one, so the list holds the steps of the
  // bar. The gate opens at 1.0 and not before, because an earlier answer could close the composer
  // before the full bar was seen.
  EXPECT_TRUE(runUntil([&] {
    if (seen.empty() || seen.back() != composer->progressView->progress()) seen.push_back(composer->progressView->progress());
    if (seen.back() == 1.0) answer.open();
    return top() != composer;
  }));
  // Two different values at least, in rising order, show that the bar moved and never went back.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  EXPECT_EQ(top(), manager_);
  waitForPage(*manager_);
  EXPECT_EQ(platform::stringValue(manager_->fanwall_List[0], "name"), "Newest 0") << "postedComment reloads the wall";

  auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].queryValue("user_type"), "2");
  EXPECT_EQ(sent[0].queryValue("user_id"), zvtest::SocialStandIn::kTwitterScreenName);
  // Coordinates are sent as text with six decimals, so 50.3652 arrives as "50.365200".
  EXPECT_EQ(sent[0].queryValue("latitude"), "50.365200");
  // A new post on the wall answers no other post, so the parameter is left out and not sent as 0.
  EXPECT_FALSE(sent[0].queryValue("parent_id"));
  EXPECT_EQ(sent[0].header("Content-Type"), MultipartFormBody::contentType());
  EXPECT_EQ(sent[0].formValue("comment"), "Sound check from the harbour wall!");
  EXPECT_EQ(sent[0].formValue("context"), "");
  ASSERT_EQ(sent[0].files.size(), 1u);
  EXPECT_EQ(sent[0].files[0].name, "image");
  EXPECT_EQ(sent[0].files[0].filename, "zemphoto.jpg");
  // The closed composer is still held by this test, so its picture bytes can be compared with what
  // arrived.
  EXPECT_EQ(sent[0].files[0].content, composer->imageData);
}

// A text that holds the boundary line would end its part there and add a
// part of its own; the post goes under another boundary and arrives whole.
TEST_F(WallComposerTab, ATextHoldingTheBoundaryIsSentWholeUnderAnotherBoundary) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  // Under the usual boundary this text would be cut after "Ahoy", and the rest would be read as a
  // second field named "forged" with the value "yes".
  const std::string forged = std::string("Ahoy\r\n--") + MultipartFormBody::kBoundary +
                             "\r\nContent-Disposition: form-data; name=\"forged\"\r\n\r\nyes";
  ASSERT_TRUE(driver.type(forged));
  // Makes sure the line breaks survived the typing, since without them the text would hold no
  // boundary line and the test would prove nothing.
  ASSERT_EQ(composer->commentTextView->text, forged);
  writeWallPage(0, wallPosts(0, 20, "Newest"));
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_TRUE(runUntil([&] { return top() != composer; }));
  auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].header("Content-Type"), MultipartFormBody::contentType());
  EXPECT_EQ(sent[0].formValue("comment"), forged);
  EXPECT_FALSE(sent[0].formValue("forged"));
  // The body carries its image part even though no photo was picked.
  ASSERT_EQ(sent[0].files.size(), 1u);
  EXPECT_EQ(sent[0].files[0].name, "image");
}

// A post that fails says so, keeps the text and photo, and goes on the
// next Send that is answered.
TEST_F(WallComposerTab, AFailedPostSaysSoKeepsTheTextAndPhotoAndTheNextSendPostsIt) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Encore!"));
  pickPhoto("harbour-day.png");
  // Counts the notice that makes the wall reload. It must stay at 0 through both failures.
  int postedNotices = 0;
  auto anchor = std::make_shared<int>(0);
  platform::NotificationCenter::defaultCenter().addObserver(
      anchor, kPostedCommentNotification, [&](const platform::Notification&) { ++postedNotices; });
  const struct {
    const char* name;
    zvserver::Fault fault;
  } failures[] = {
      {"a server error", zvserver::Fault::httpStatus(500)},
      {"a dropped connection", zvserver::Fault::droppedConnection()},
  };
  // The same composer goes through both failures in turn, so the text and photo have to outlast
  // more than one failed Send. The alert is dismissed at the end of each round to free the Send
  // button for the next.
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    server->setFault("/iphone/comment_post.php", failure.fault);
    ASSERT_TRUE(driver.tap("Send"));
    EXPECT_TRUE(runUntil([&] { return !composer->isUploading(); }));
    settleAll();
    EXPECT_EQ(top(), composer);
    EXPECT_GOLDEN(tree(), "wall-composer-not-sent");
    EXPECT_EQ(composer->commentTextView->text, "Encore!");
    EXPECT_FALSE(composer->imageData.empty());
    EXPECT_EQ(postedNotices, 0) << "no postedComment, no reload";
    ASSERT_TRUE(driver.pressAlertButton("OK"));
  }
  server->clearFaults();
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_TRUE(runUntil([&] { return top() != composer; }));
  EXPECT_TRUE(alertTitles().empty());
  // Posts that failed are in the server's log as well, so only the last one is compared.
  ASSERT_FALSE(posts().empty());
  EXPECT_EQ(posts().back().formValue("comment"), "Encore!");
  EXPECT_EQ(posts().back().files.size(), 1u);
}

// An answer that comes a byte at a time never trips the idle time-out: the
// upload's own deadline, on the app's clock, ends it as a failed post, and
// the progress bar goes.
TEST_F(WallComposerTab, AnUploadWhoseAnswerTricklesFailsAtItsDeadline) {
  // 200 bytes at 200 ms each would take about 40 seconds of real time, so the answer is still on
  // its way when the test moves the app's clock to the deadline.
  writeReply("comment_post", "tab_id=404", std::string(200, '.'), ".txt");
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Slowly now"));
  server->setFault("/iphone/comment_post.php", zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  ASSERT_TRUE(driver.tap("Send"));
  // The clock is moved only after the server has the post, so the deadline is measured on an
  // upload that is really waiting for its answer.
  ASSERT_TRUE(runUntil([&] { return posts().size() == 1u; }));
  // One second before the deadline the upload must still be running with its bar shown. The single
  // second added further down must then end it, which pins the limit from both sides.
  platform::RunLoop::main().advance(platform::Duration(CommentVC::kUploadDeadlineSeconds - 1));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(composer->isUploading());
  EXPECT_FALSE(composer->progressView->hidden);
  EXPECT_TRUE(alertTitles().empty());
  platform::RunLoop::main().advance(platform::Duration(1));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_FALSE(composer->isUploading());
  EXPECT_TRUE(composer->progressView->hidden);
  EXPECT_EQ(shownAlert()->message, "Your post could not be sent. Please try again.");
  EXPECT_EQ(top(), composer);
  EXPECT_EQ(composer->commentTextView->text, "Slowly now");
  server->clearFaults();
}

// A post whose answer never came may have been kept: the same post again
// is first looked up on the wall, and sent only when the wall lacks it.
TEST_F(WallComposerTab, APostWhoseAnswerWasLostIsLookedUpBeforeItGoesAgain) {
  // postsAfterRetry counts the lost post too, so 1 means that nothing was sent again and 2 means
  // that it was. The case that leaves the composer open comes last, because the next round would
  // need to tap Add on the wall.
  struct Case {
    const char* name;
    bool wallHasIt;
    bool lookUpFails;
    std::size_t postsAfterRetry;
    bool closes;
  };
  const Case cases[] = {
      {"kept by the server", true, false, 1, true},
      {"not kept", false, false, 2, true},
      {"the wall cannot be asked", false, true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearFaults();
    // The log is emptied for each case, so the counts of posts below start from zero.
    server->clearLog();
    writeWallPage(0, wallPosts(1, 3));
    // Signed in after the first case: Add opens the composer at once.
    std::shared_ptr<CommentVC> composer;
    if (!manager_) {
      composer = openComposer();
    } else {
      ASSERT_TRUE(driver.tap("Add"));
      composer = topAs<CommentVC>();
      settleAll();
    }
    ASSERT_TRUE(composer);
    ASSERT_TRUE(driver.type("Encore!"));
    server->setFault("/iphone/comment_post.php", zvserver::Fault::droppedConnection());
    ASSERT_TRUE(driver.tap("Send"));
    EXPECT_TRUE(runUntil([&] { return !composer->isUploading(); }));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_EQ(posts().size(), 1u);

    server->clearFaults();
    Value page = wallPosts(1, 3);
    // The row carries the poster's own name and the same text, which is what lets the composer
    // find its post on the wall.
    if (c.wallHasIt)
      page.insert(page.begin(), Value{{"id", "99"}, {"name", composer->userName}, {"comment", "Encore!"},
                                      {"time_ago", "now"}, {"image", ""}, {"uploadedImage", ""}});
    writeWallPage(0, page);
    if (c.lookUpFails) server->setFault("/iphone/comment_list.php", zvserver::Fault::droppedConnection());
    // The wall has already been asked for its list while opening, so the look-up shows only as a
    // rise above this number.
    const std::size_t lookUps = listQueries().size();
    ASSERT_TRUE(driver.tap("Send"));
    EXPECT_TRUE(runUntil([&] { return !composer->isUploading(); }));
    settleAll();
    EXPECT_GT(listQueries().size(), lookUps) << "the wall was asked first";
    EXPECT_EQ(posts().size(), c.postsAfterRetry);
    EXPECT_EQ(top() != composer, c.closes);
    if (c.closes) {
      EXPECT_TRUE(alertTitles().empty());
    } else {
      ASSERT_TRUE(shownAlert());
      EXPECT_EQ(shownAlert()->message, "Your post could not be sent. Please try again.");
      EXPECT_EQ(composer->commentTextView->text, "Encore!");
      ASSERT_TRUE(driver.pressAlertButton("OK"));
    }
  }
}

// The small photo is 40 pixels wide and the first one 900, so the width alone shows which one is
// kept. Both the bytes to be sent and the picture on screen must have changed.
TEST_F(WallComposerTab, ASecondPhotoReplacesTheFirst) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  pickPhoto("harbour-night.png");
  auto first = composer->imageData;
  pickPhoto("harbour-day.png");
  ASSERT_NE(composer->imageData, first);
  auto sent = platform::Image::fromData(composer->imageData);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->pixelWidth(), 40);
  EXPECT_EQ(composer->selectedImageView->image->pixelWidth(), 40);
  auto pixel = sent->pixelAt(20, 15);
  // JPEG is lossy, so the blue of 220 may come back a few steps off.
  EXPECT_NEAR(pixel.b, 220, 6);
}

// The gate keeps the first upload running while Send is tapped again, so the second tap surely
// meets an upload under way. The second half closes a composer during its upload and checks that
// the wall is not reloaded and the composer is freed.
TEST_F(WallComposerTab, ASecondSendWhileUploadingPostsNothingMoreAndClosingCallsTheUploadOff) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Twice?"));
  zvtest::ReplyGate answer;  // the post is answered after the second tap
  holdPosts(answer);
  std::size_t before = listQueries().size();
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(driver.tap("Send"));
  answer.open();
  EXPECT_TRUE(runUntil([&] { return top() != composer; }));
  // The post's own reload of the wall is awaited, or on a slow machine it
  // would arrive after the count below is taken.
  EXPECT_TRUE(runUntil([&] { return listQueries().size() > before; }));
  settleAll();
  EXPECT_EQ(posts().size(), 1u);

  // Closed while its upload runs: nothing of the reply reaches the wall.
  composer = nullptr;
  ASSERT_TRUE(driver.tap("Add"));
  composer = topAs<CommentVC>();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Never mind"));
  // Long enough that Cancel always comes first, however slow the machine.
  server->setFault("/iphone/comment_post.php", zvserver::Fault::delayed(std::chrono::milliseconds(3000)));
  ASSERT_TRUE(driver.tap("Send"));
  // A weak pointer watches the composer without keeping it alive. The test's own pointer is let go
  // before Cancel, so whatever still holds the composer afterwards is something else.
  std::weak_ptr<CommentVC> closed = composer;
  composer = nullptr;
  std::size_t pages = listQueries().size();
  ASSERT_TRUE(driver.tap("Cancel"));
  settleWorkUnderWay();
  EXPECT_EQ(top(), manager_);
  // The shell stand-in keeps every screen it was asked to open (the app's
  // shell keeps none in this layout); past that record nothing holds it.
  shell->opened.clear();
  EXPECT_TRUE(closed.expired()) << "nothing holds a closed composer";
  EXPECT_EQ(listQueries().size(), pages) << "the cancelled upload posted nothing";
}

}  // namespace
}  // namespace zv
