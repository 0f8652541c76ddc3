/*
 * Runs the web links list against a local server and checks row heights, shared thumbnail
 * downloads, tablet captions, row tints and where a tapped link opens. The tests write a feed,
 * open the tab from a descriptor and wait for loading to settle, except where the state during
 * loading is the point. Row heights serve as the visible sign of a thumbnail: 75 points with one,
 * otherwise 44 or 65 by the length of the title.
 */
#include <gtest/gtest.h>

#include "features/listings/WebTierViewController.h"
#include "features/listings/ListingsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/WebViewController.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Font.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Value;

class WebLinksTab : public zvtest::FeatureTabs {
 protected:
  WebLinksTab() : FeatureTabs("liststest", ListingsScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    addPicture("boat.png", zvtest::solidPng(70, 65, {20, 90, 160, 255}));
    addPicture("fish.png", zvtest::solidPng(70, 65, {160, 90, 20, 255}));
  }
  // The device profile is shared by the whole process, so it is put back here or the tablet
  // profile would carry over into later tests.
  void TearDown() override {
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  static Value descriptor(const char* showBar = "1") {
    return Value{{"NavigationController", "YES"}, {"ViewController", "WebTierViewController"}, {"TabLabel", "Links"}, {"tab_id", "10"},
                 {"showNavigationBar", showBar}};
  }
  // Three rows in Harbour and two in Town. Rows 0 and 2 of Harbour share one thumbnail address,
  // one id is a number among strings, and the two Town rows differ in the case of their
  // openInSafari value.
  Value links() {
    return Value::array({
        Value{{"id", "1"}, {"title", "Harbour webcam"}, {"url", server->baseUrl() + "/pages/cam.html"},
              {"thumbnail", urlOf("boat.png")}, {"section", "Harbour"}},
        Value{{"id", 2}, {"title", "Tide tables for the whole of the coming month, by the hour"},
              {"url", "https://tides.example/today"}, {"thumbnail", ""}, {"section", "Harbour"}},
        Value{{"id", "3"}, {"title", "Boat trips"}, {"url", "https://boats.example/"},
              {"thumbnail", urlOf("boat.png")}, {"section", "Harbour"}},
        Value{{"id", "4"}, {"title", "Fish market"}, {"url", "https://fish.example/"},
              {"thumbnail", urlOf("fish.png")}, {"openInSafari", "YES"}, {"section", "Town"}},
        Value{{"id", "5"}, {"title", "Town hall"}, {"url", "https://town.example/"}, {"thumbnail", nullptr},
              {"openInSafari", "yes"}, {"section", "Town"}},
    });
  }
  static double height(WebTierViewController& screen, int section, int row) {
    return screen.masterTableView->rectForRowAtIndexPath({section, row}).height();
  }
};

TEST_F(WebLinksTab, ThumbnailsLoadOncePerAddressOnTheListsQueueAndGrowTheirRows) {
  writeFeed("web_tiers@tab_id=10", links());
  zvtest::ReplyGate thumbnail;  // held until the rows have been measured without it
  // Blocks the picture's request until the gate opens. The empty optional then leaves the answer
  // to the server's usual handling, which sends the picture added in SetUp.
  server->setHandler("/pics/boat.png", [&thumbnail](const zvserver::RecordedRequest&) {
    thumbnail.waitUntilOpen();
    return std::optional<zvserver::Reply>();
  });
  auto tab = show<WebTierViewController>(descriptor());
  // Waits for the feed alone. Waiting for everything to settle would never end here, as the
  // thumbnail is still held.
  ASSERT_TRUE(runUntil([&] { return !tab->activeDownload; }));
  auto& screen = *tab;
  // Still loading: rows measured by their titles.
  EXPECT_EQ(height(screen, 0, 0), 44);
  // The long title wraps to a second line, so this row is 65 points high while its neighbour with
  // a short title is 44.
  EXPECT_EQ(height(screen, 0, 1), 65);
  ASSERT_TRUE(screen.operationQueue);
  EXPECT_EQ(screen.operationQueue->maxConcurrentOperationCount(), 4);
  thumbnail.open();

  settleScreen(tab);
  EXPECT_EQ(requestsFor("boat.png"), 1u) << "two rows, one address, one download";
  // Only one of these two rows asked for the download, so the other shows its picture thanks to
  // the extra reload in didFinishLoadingImageWithResult.
  for (int row : {0, 2}) {
    auto cell = std::dynamic_pointer_cast<StandardTableCell>(screen.masterTableView->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->thumbnail_image->image) << "row " << row << " shows the one download";
  }
  EXPECT_EQ(requestsFor("fish.png"), 1u);
  EXPECT_EQ(height(screen, 0, 0), 75);
  // An empty thumbnail never grows the row: it keeps the height its title gave it, as does the row
  // with a null thumbnail below.
  EXPECT_EQ(height(screen, 0, 1), 65);
  EXPECT_EQ(height(screen, 0, 2), 75);
  EXPECT_EQ(height(screen, 1, 1), 44);
  EXPECT_GOLDEN(tree(), "links-list");

  // Shown again later, the thumbnails come from the cache: no new download.
  auto again = open<WebTierViewController>(descriptor());
  // Measured before anything settles: the new screen finds the stored data through hasThumbnail
  // and has the full height from the start.
  EXPECT_EQ(height(*again, 0, 0), 75);
  settleScreen(again);
  EXPECT_EQ(requestsFor("boat.png"), 1u);
}

TEST_F(WebLinksTab, OnATabletEachCaptionRunsToTheArrowAndShowsWhole) {
  // Set before the tab opens, since both the font used for measuring and the width of the row
  // depend on the device.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  writeFeed("web_tiers@tab_id=10", Value::array({
      Value{{"id", "1"}, {"title", "Ferry times to the island and back"}, {"url", "https://ferry.example/"},
            {"thumbnail", urlOf("boat.png")}, {"section", "Getting here"}},
      Value{{"id", "2"}, {"title", "Town council"}, {"url", "https://town.example/"}, {"thumbnail", ""},
            {"section", "Getting here"}},
  }));
  auto tab = open<WebTierViewController>(descriptor());
  ASSERT_TRUE(tab);
  for (int row : {0, 1}) {
    auto cell = std::dynamic_pointer_cast<StandardTableCell>(tab->masterTableView->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    // Measured without a width limit, this is the length of the caption on a single line. It must
    // fit the label, and the label must end before the arrow.
    double needed = platform::measureText(cell->lblName->text, cell->lblName->font).width;
    EXPECT_LE(needed, cell->lblName->frame().width()) << cell->lblName->text;
    EXPECT_LE(cell->lblName->frame().maxX(), cell->nextArrowImageView->frame().minX());
  }
  EXPECT_GOLDEN(tree(), "web-links-tablet");
}

TEST_F(WebLinksTab, ARowOpensItsLinkInTheBrowserScreenOnlyYesLeavesTheApp) {
  writeFeed("web_tiers@tab_id=10", links());
  auto tab = open<WebTierViewController>(descriptor());
  settleScreen(tab);
  platform::Driver driver(window);
  // The application object is shared, so addresses opened earlier would spoil the counts below.
  platform::Application::shared().clearOpenedUrls();

  ASSERT_TRUE(driver.tap("Fish market"));
  // A link sent to the system browser leaves the list on top.
  EXPECT_EQ(top(), tab);
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url, "https://fish.example/");

  // This row says "yes" in small letters, which does not match "YES", so it opens inside the app.
  ASSERT_TRUE(driver.tap("Town hall"));
  auto page = topAs<WebViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->strURL, "https://town.example/");
  EXPECT_EQ(page->title(), "Town hall");
  // The descriptor's "1" passes through the list to the browser screen.
  EXPECT_EQ(page->showNavigationBar, 1);
  EXPECT_FALSE(page->openInSafari);
  // Still the one address from the fish market: the second tap handed nothing to the system.
  EXPECT_EQ(platform::Application::shared().openedUrls().size(), 1u);
}

TEST_F(WebLinksTab, AFailedThumbnailLeavesItsRowWithoutOneAndStoresNothing) {
  Value reply = links();
  // No such picture was added, so the download fails and the row must stay at the height of its
  // one-line title.
  reply[0]["thumbnail"] = urlOf("gone.png");
  writeFeed("web_tiers@tab_id=10", reply);
  auto tab = open<WebTierViewController>(descriptor());
  settleScreen(tab);
  EXPECT_EQ(height(*tab, 0, 0), 44);
  auto cell = std::dynamic_pointer_cast<StandardTableCell>(tab->masterTableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->thumbnail_image->image);
  // A failure must not count as a thumbnail at hand, or the row would grow to 75 points around an
  // empty picture.
  EXPECT_FALSE(tab->hasThumbnail(urlOf("gone.png")));
}

TEST_F(WebLinksTab, AFeedBackgroundMakesTheRowsSeventyPercentOpaque) {
  addPicture("bg.png", zvtest::solidPng(32, 48, {40, 120, 200, 255}));
  Value reply = links();
  reply[0]["background"] = urlOf("bg.png");
  writeFeed("web_tiers@tab_id=10", reply);
  auto tab = open<WebTierViewController>(descriptor());
  auto& screen = *tab;
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));
  for (int row = 0; row < 3; ++row) {
    auto cell = screen.masterTableView->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell && cell->backgroundView());
    EXPECT_EQ(cell->backgroundView()->alpha, 0.7);
    // Row 0 takes the odd colour and row 1 the even one, because the colours count rows from one.
    EXPECT_EQ(cell->backgroundView()->backgroundColor, row % 2 == 0 ? root->oddRowColour : root->evenRowColour);
    // The content view lies over the background view, so it has to be clear for the tint to show.
    EXPECT_EQ(cell->contentView()->backgroundColor, platform::Color::clear());
  }
}

}  // namespace
}  // namespace zv
