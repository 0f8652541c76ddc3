// The demo business's Offers tab end to end: its feed and background from the
// stand-in server, rows in the business's colours, a pull to refresh, and a
// screenshot for people (written to $ZV_SCREENSHOT_DIR when set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "features/messages/MessagesScreens.h"
#include "features/messages/MessageTableCell.h"
#include "features/messages/MessagesViewController.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/helpers/Commons.h"
#include "platform/foundation/RunLoop.h"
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
void takeDemoRowColours(RootControllerValues* root, const Value& settings) {
  root->oddRowColour = Commons::colorWithHexString(platform::stringValue(settings, "OddRowColor"));
  root->evenRowColour = Commons::colorWithHexString(platform::stringValue(settings, "EvenRowColor"));
  root->useTextColours = platform::stringValue(settings, "UseTextColors") == "YES";
  root->oddRowTextColour = Commons::colorWithHexString(platform::stringValue(settings, "OddRowTextColor"));
  root->evenRowTextColour = Commons::colorWithHexString(platform::stringValue(settings, "EvenRowTextColor"));
  root->tintColor = Commons::colorWithHexString(platform::stringValue(settings, "NavigationBarColor"));
}

Value demoFixture(const std::string& name) {
  std::ifstream in(zvserver::defaultFixturesDir() / "demo" / name);
  return Value::parse(in, nullptr, false);
}

bool near(platform::Image::Pixel p, platform::Color c, int tolerance = 6) {
  return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
         std::abs(p.b - int(c.b * 255)) <= tolerance;
}

// The demo business as the stand-in server ships it.
class DemoOffersTab : public zvtest::FeatureTabs {
 protected:
  DemoOffersTab() : FeatureTabs("demo", MessagesScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    for (const char* folder : {"demo", "static"})
      std::filesystem::copy(zvserver::defaultFixturesDir() / folder, fixtures.path() / folder,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(DemoOffersTab, ShowsDatedRowsOverTheBackgroundPullsToRefreshAndDrawsThem) {
  Value settings = demoFixture("settings.json").at(0);
  Value offersTab;
  for (const auto& tab : demoFixture("tabs.json"))
    if (platform::stringValue(tab, "TabLabel") == "Offers") offersTab = tab;
  ASSERT_EQ(platform::stringValue(offersTab, "ViewController"), "MessagesViewController");

  takeDemoRowColours(root.get(), settings);
  auto offers = show<MessagesViewController>(offersTab);
  ASSERT_TRUE(offers && navigation);
  navigation->setTintColor(*root->tintColor);
  auto& screen = *offers;
  ASSERT_TRUE(runUntil([&] { return !screen.activeDownload && screen.masterTableView->backgroundView(); }));
  ASSERT_GE(screen.masterTableView->numberOfRowsInSection(0), 10);

  // Pulled: the feed comes again from the server and the header closes.
  screen.masterTableView->userDrag(0, -100);
  ASSERT_TRUE(screen.refreshingDownloadData);
  ASSERT_TRUE(runUntil([&] { return !screen.refreshingDownloadData && !screen.activeDownload; }));
  EXPECT_EQ(server->requestsTo("/iphone/messages.php").size(), 2u);
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));

  // Rows as tall as their text, each with its date, over the picture.
  EXPECT_GOLDEN(driver.tree(), "messages-offers");
  auto first = std::dynamic_pointer_cast<MessageTableCell>(screen.masterTableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first && first->backgroundView());
  EXPECT_EQ(first->backgroundView()->backgroundColor, root->oddRowColour);
  EXPECT_EQ(first->lblDate->textColor, root->oddRowTextColour);
  EXPECT_EQ(std::dynamic_pointer_cast<MessageTableCell>(screen.masterTableView->cellForRowAtIndexPath({0, 1}))->backgroundView()->backgroundColor, root->evenRowColour);

  // Drawn: the first row's tint lies over the picture, with ink for its text.
  const char* dir = std::getenv("ZV_SCREENSHOT_DIR");
  zvtest::TempDir temp;
  std::filesystem::path shot = (dir && *dir ? std::filesystem::path(dir) : temp.path()) / "messages-offers.png";
  ASSERT_TRUE(platform::Renderer(1).writePng(*window, shot)) << shot;
  auto image = platform::Image::fromFile(shot);
  ASSERT_TRUE(image);
  platform::Rect row = first->convertRect(first->bounds(), nullptr);
  platform::Rect table = screen.masterTableView->convertRect(screen.masterTableView->bounds(), nullptr);
  auto picture =
      platform::Image::fromFile(zvserver::defaultFixturesDir() / "static/uploads/images/101/xtra_imgs/offers_bg.png");
  ASSERT_TRUE(picture);
  // A spot of the row right of its text: half the row colour, half the picture there.
  platform::Point spot{row.maxX() - 4, row.minY() + 4};
  auto under = picture->pixelAt(int((spot.x - table.x()) * picture->pixelWidth() / table.width()),
                                int((spot.y - table.y()) * picture->pixelHeight() / table.height()));
  platform::Color odd = root->oddRowColour;
  platform::Color expected = platform::Color::rgba((odd.r + under.r / 255.0) / 2, (odd.g + under.g / 255.0) / 2,
                                                   (odd.b + under.b / 255.0) / 2);
  EXPECT_TRUE(near(image->pixelAt(int(spot.x), int(spot.y)), expected, 10)) << "the picture shows through the row";
  int ink = 0;
  for (int y = int(row.minY()); y < int(row.maxY()); ++y)
    for (int x = int(row.minX()); x < int(row.maxX()); ++x) {
      auto p = image->pixelAt(x, y);
      if (p.r + p.g + p.b < 3 * 90) ++ink;
    }
  EXPECT_GT(ink, 100) << "the message and its date are drawn";

  // The list is longer than the screen: its last message scrolls into view.
  EXPECT_FALSE(driver.findText("2012-01-02"));
  ASSERT_TRUE(driver.scroll(screen.masterTableView, 0, 2000));
  EXPECT_TRUE(driver.findText("2012-01-02"));
}

}  // namespace
}  // namespace zv
