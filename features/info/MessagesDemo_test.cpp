// The demo business's Offers tab end to end: its feed and background from the
// stand-in server, rows in the business's colours, a pull to refresh, and a
// screenshot for people (written to $ZV_SCREENSHOT_DIR when set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "features/info/testing/MessagesScreen.h"
#include "framework/helpers/Commons.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The root controller's row colours as the demo business's settings give them.
std::shared_ptr<RootControllerValues> demoRootValues(const Value& settings) {
  // The flag is true only for the exact text "YES"; a missing setting or another spelling leaves
  // the text colours unused.
  auto root = std::make_shared<RootControllerValues>();
  root->oddRowColour = Commons::colorWithHexString(platform::stringValue(settings, "OddRowColor"));
  root->evenRowColour = Commons::colorWithHexString(platform::stringValue(settings, "EvenRowColor"));
  root->useTextColours = platform::stringValue(settings, "UseTextColors") == "YES";
  root->oddRowTextColour = Commons::colorWithHexString(platform::stringValue(settings, "OddRowTextColor"));
  root->evenRowTextColour = Commons::colorWithHexString(platform::stringValue(settings, "EvenRowTextColor"));
  root->tintColor = Commons::colorWithHexString(platform::stringValue(settings, "NavigationBarColor"));
  return root;
}

Value demoFixture(const std::string& name) {
  std::ifstream in(zvserver::defaultFixturesDir() / "demo" / name);
  return Value::parse(in, nullptr, false);
}

bool near(platform::Image::Pixel p, platform::Color c, int tolerance = 6) {
  return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
         std::abs(p.b - int(c.b * 255)) <= tolerance;
}

// Gives each test its own content server and two operation queues, stored under the names in
// ImageQueues. The base address and app code are set process-wide, so the screen has to be built
// after SetUp.
class DemoOffersTab : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed start ends SetUp here, before the server's address is handed to ContentRequest.
    ASSERT_TRUE(server.start()) << server.startError();
    ContentRequest::setBaseAddress(server.baseUrl());
    platform::UserDefaults::standard().setString("appCode", "demo");
    low->setMaxConcurrentOperationCount(2);
    ObjectStore::objectStore().setObject(low, ImageQueues::kLowPriorityQueue);
    ObjectStore::objectStore().setObject(high, ImageQueues::kHighPriorityQueue);
  }
  void TearDown() override {
    // Both queues finish first, and then the run loop delivers what they posted while the server
    // and the queues still exist; members are destroyed only after TearDown.
    low->waitUntilAllOperationsAreFinished();
    high->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }
  static bool runUntil(const std::function<bool()>& pred) {
    // The limit makes a download that never ends fail the surrounding assertion instead of hanging
    // the run.
    return platform::RunLoop::main().runUntil(pred, platform::Duration(30.0));
  }

  zvserver::ContentServer server;
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
};

TEST_F(DemoOffersTab, ShowsDatedRowsOverTheBackgroundPullsToRefreshAndDrawsThem) {
  Value settings = demoFixture("settings.json").at(0);
  Value offersTab;
  // The loop does not stop at a match, so the last tab labelled Offers would win. The assertion
  // after it makes sure that the tab found is a messages screen.
  for (const auto& tab : demoFixture("tabs.json"))
    if (platform::stringValue(tab, "TabLabel") == "Offers") offersTab = tab;
  ASSERT_EQ(platform::stringValue(offersTab, "ViewController"), "MessagesViewController");

  zvtest::MessagesScreen offers(offersTab, demoRootValues(settings));
  ASSERT_TRUE(offers.screen);
  offers.navigation->setTintColor(*offers.root->tintColor);
  offers.show();
  auto& screen = *offers.screen;
  // Two downloads are awaited: the background's address comes from the feed's first message, so
  // the feed can be finished while the table still has no picture.
  ASSERT_TRUE(runUntil([&] { return !screen.activeDownload && screen.masterTableView->backgroundView(); }));
  ASSERT_GE(screen.masterTableView->numberOfRowsInSection(0), 10);

  // Pulled: the feed comes again from the server and the header closes.
  screen.masterTableView->userDrag(0, -100);
  // Checked without running the loop, so the drag itself must have started the refresh.
  ASSERT_TRUE(screen.refreshingDownloadData);
  ASSERT_TRUE(runUntil([&] { return !screen.refreshingDownloadData && !screen.activeDownload; }));
  // One request from the first load and one from the pull; a refresh answered from a cache would
  // leave the count at one.
  EXPECT_EQ(server.requestsTo("/iphone/messages.php").size(), 2u);
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));

  // Rows as tall as their text, each with its date, over the picture.
  platform::Driver driver(offers.window);
  EXPECT_GOLDEN(driver.tree(), "messages-offers");
  auto first = offers.cellAt(0);
  ASSERT_TRUE(first && first->backgroundView());
  // Rows count from zero here, so the first row takes the odd colour and the second the even one.
  EXPECT_EQ(first->backgroundView()->backgroundColor, offers.root->oddRowColour);
  EXPECT_EQ(first->lblDate->textColor, offers.root->oddRowTextColour);
  EXPECT_EQ(offers.cellAt(1)->backgroundView()->backgroundColor, offers.root->evenRowColour);

  // Drawn: the first row's tint lies over the picture, with ink for its text.
  const char* dir = std::getenv("ZV_SCREENSHOT_DIR");
  zvtest::TempDir temp;
  // An empty variable counts as unset. The temporary directory is declared outside this expression
  // so that it outlives both the writing and the reading of the picture.
  std::filesystem::path shot = (dir && *dir ? std::filesystem::path(dir) : temp.path()) / "messages-offers.png";
  ASSERT_TRUE(platform::Renderer(1).writePng(*offers.window, shot)) << shot;
  auto image = platform::Image::fromFile(shot);
  ASSERT_TRUE(image);
  // Both rectangles are in window coordinates, and the renderer's scale of 1 makes a point one
  // pixel, so they index the screenshot directly.
  platform::Rect row = first->convertRect(first->bounds(), nullptr);
  platform::Rect table = screen.masterTableView->convertRect(screen.masterTableView->bounds(), nullptr);
  auto picture =
      platform::Image::fromFile(zvserver::defaultFixturesDir() / "static/uploads/images/101/xtra_imgs/offers_bg.png");
  ASSERT_TRUE(picture);
  // A spot of the row right of its text: half the row colour, half the picture there.
  platform::Point spot{row.maxX() - 4, row.minY() + 4};
  // Scales the spot from table points to picture pixels, taking the picture as stretched over the
  // whole table. With a 320-point table and a 640-pixel picture, a spot 316 points in reads pixel
  // 632.
  auto under = picture->pixelAt(int((spot.x - table.x()) * picture->pixelWidth() / table.width()),
                                int((spot.y - table.y()) * picture->pixelHeight() / table.height()));
  platform::Color odd = offers.root->oddRowColour;
  // Follows from the tint's alpha of 0.5. A row red of 1.0 over a picture red of 51 gives (1.0 +
  // 0.2) / 2 = 0.6, about 153 on screen, and the tolerance of 10 then accepts 143 to 163.
  platform::Color expected = platform::Color::rgba((odd.r + under.r / 255.0) / 2, (odd.g + under.g / 255.0) / 2,
                                                   (odd.b + under.b / 255.0) / 2);
  EXPECT_TRUE(near(image->pixelAt(int(spot.x), int(spot.y)), expected, 10)) << "the picture shows through the row";
  int ink = 0;
  for (int y = int(row.minY()); y < int(row.maxY()); ++y)
    for (int x = int(row.minX()); x < int(row.maxX()); ++x) {
      // A pixel counts as ink when its channels add up to less than 270, an average below 90;
      // (100, 100, 60) makes 260 and counts.
      auto p = image->pixelAt(x, y);
      if (p.r + p.g + p.b < 3 * 90) ++ink;
    }
  EXPECT_GT(ink, 100) << "the message and its date are drawn";

  // The list is longer than the screen: its last message scrolls into view.
  EXPECT_FALSE(driver.findText("2012-01-02"));
  // The date is absent before the scroll and found after it, so the scroll, not the first layout,
  // brings the last message in.
  ASSERT_TRUE(driver.scroll(screen.masterTableView, 0, 2000));
  EXPECT_TRUE(driver.findText("2012-01-02"));
}

}  // namespace
}  // namespace zv
