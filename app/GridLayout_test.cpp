// The grid layout end to end against the stand-in server's Lighthouse
// Bakery business: the grid home, tabs opened from the overlay menu into
// sliding containers, closing by the back button and by a drag, containers
// stacked by the shell, and the folding menu; on the manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/ContainerMasterViewController.h"
#include "app/MoreTableCellViewiPad.h"
#include "app/MoreTableViewControlleriPad.h"
#include "app/ZAHomeViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "features/messages/MessagesScreens.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/system/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using zvtest::AppTestServer;
using zvtest::LaunchedApp;

class GridLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    MessagesScreens::registerScreens();
    WebViewController::registerClass();
  }

  void launch() {
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
    home = shell.root()->homeViewController;
    ASSERT_TRUE(home);
    ASSERT_TRUE(loop().runUntil([&] { return home->hasFinishedLoading; }, zvtest::kNetworkPatience));
    // The home's strip starts sliding once all its pictures are in, then
    // moves on every 4 s: they are in before the clock moves, so how far it
    // has moved is the same in every run.
    ASSERT_TRUE(loop().runUntil(
        [&] { return !home->backgroundScrollView || home->backgroundScrollView->countOfimagesInOrder == 0; },
        zvtest::kNetworkPatience));
    loop().runUntilIdle();
    // The start-up sweep of the menu ends after its two 2.0 s animations.
    loop().advance(platform::Duration(4.5));
  }

  static platform::RunLoop& loop() { return platform::RunLoop::main(); }

  std::shared_ptr<ContainerMasterViewController> front() const {
    return std::dynamic_pointer_cast<ContainerMasterViewController>(shell.app->currentViewController);
  }
  std::string title(const ContainerMasterViewController& container) const {
    auto label = std::dynamic_pointer_cast<platform::Label>(
        container.headerView->view()->viewWithTag(HeaderViewController::kTitleLabelTag));
    return label ? label->text : "(no title)";
  }

  AppTestServer fixture{"lighthouse"};
  LaunchedApp shell;
  platform::Driver driver;
  std::shared_ptr<ZAHomeViewController> home;
};

TEST_F(GridLayout, OpensOnTheGridHomeWithOneTilePerTab) {
  launch();
  auto window = shell.app->window();
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(window->rootViewController());
  ASSERT_TRUE(navigation);
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(shell.app->premiumDesignEnabled);
  // Until a tile opens a container, screens still act for themselves.
  EXPECT_TRUE(shell.app->olderVersionOfApp());

  for (const char* label : {"News", "Breads", "About"}) EXPECT_TRUE(driver.findText(label)) << label;
  ASSERT_TRUE(home->overlayMenu);
  EXPECT_EQ(home->overlayMenu->frame(), Rect(0, 460 - 65, 320, 65));
  EXPECT_EQ(home->overlayMenu->contentView()->contentOffset().x, 0);
  EXPECT_EQ(home->yPositionOfMusicBar, 66);
  // Several pictures: the sliding strip holds them, the single background is hidden.
  EXPECT_TRUE(home->imgBackground->hidden);
  EXPECT_FALSE(home->activityIndicatorView_);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(fixture.server().requestsTo("/iphone/home.php").at(0).queryValue("tab_id"), "0");

  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR"))
    platform::Renderer().writePng(*window, std::filesystem::path(dir) / "grid-home.png");
}

TEST_F(GridLayout, TileOpensItsTabInAContainerThatTheBackButtonCloses) {
  launch();
  ASSERT_TRUE(driver.tap("News"));
  auto container = front();
  ASSERT_TRUE(container);
  EXPECT_TRUE(container->masterViewSelected);
  EXPECT_EQ(container, home->containerMasterViewController);
  EXPECT_FALSE(shell.app->olderVersionOfApp());
  EXPECT_EQ(title(*container), "News");
  ASSERT_EQ(container->subControllers.size(), 1u);
  auto screen = container->subControllers[0];
  EXPECT_TRUE(screen->isKindOf("MessagesViewController"));
  EXPECT_EQ(screen->view()->frame(), Rect(0, 44, 320, 416));
  EXPECT_EQ(container->view()->frame(), home->view()->frame());
  EXPECT_EQ(container->view()->layer.shadowOpacity, 0.75);
  EXPECT_TRUE(driver.isVisible(*container->view()));

  auto back = driver.tap("Back");
  ASSERT_TRUE(back) << back.message << "\n" << driver.tree();
  EXPECT_FALSE(shell.app->currentViewController);
  EXPECT_TRUE(home->subControllers.empty());
  EXPECT_EQ(container->view()->frame().x(), 320);  // sliding out
  EXPECT_TRUE(container->view()->superview());
  loop().advance(platform::Duration(0.4));
  EXPECT_FALSE(container->view()->superview());
  // The home's own container keeps its screen until the next tile opens.
  EXPECT_EQ(container->subControllers.size(), 1u);
  std::weak_ptr<platform::ViewController> held = screen;
  screen.reset();
  container.reset();

  ASSERT_TRUE(driver.tap("About"));
  EXPECT_TRUE(held.expired());
  ASSERT_TRUE(front());
  EXPECT_EQ(title(*front()), "About");
  EXPECT_TRUE(front()->subControllers.at(0)->isKindOf("WebViewController"));
}

TEST_F(GridLayout, ADragPastFortyPercentOfTheWidthClosesAndAShorterOneSlidesBack) {
  launch();
  ASSERT_TRUE(driver.tap("Breads"));
  auto container = front();
  ASSERT_TRUE(container);

  ASSERT_TRUE(driver.drag({20, 250}, 128, 0));
  EXPECT_EQ(front(), container);
  EXPECT_EQ(container->view()->frame().x(), 0);

  ASSERT_TRUE(driver.drag({20, 250}, 129, 0));
  EXPECT_FALSE(front());
  loop().advance(platform::Duration(0.4));
  EXPECT_FALSE(container->view()->superview());
  EXPECT_TRUE(driver.findText("Breads"));
}

TEST_F(GridLayout, ScreensOpenedFromAContainerStackOverItAndCloseBackToIt) {
  launch();
  ASSERT_TRUE(driver.tap("News"));
  auto first = front();
  auto detail = std::make_shared<platform::ViewController>();
  detail->setTitle("Detail");
  std::weak_ptr<platform::ViewController> weakDetail = detail;

  EXPECT_FALSE(shell.app->addViewToContainer(detail));
  detail.reset();
  auto second = front();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->masterViewSelected);
  EXPECT_EQ(title(*second), "Detail");
  EXPECT_EQ(home->subControllers.size(), 2u);
  EXPECT_EQ(second->view()->frame(), Rect(0, 0, 320, 460));
  EXPECT_EQ(weakDetail.lock()->view()->frame(), Rect(0, 44, 320, 416));

  // The shell's pop closes the front container only, and lets go of its screen at once.
  EXPECT_FALSE(shell.app->popViewContorllerInMasterContainer(true));
  EXPECT_TRUE(weakDetail.expired());
  EXPECT_EQ(front(), first);
  EXPECT_EQ(home->subControllers.size(), 1u);
  ASSERT_TRUE(driver.tap("Back"));
  EXPECT_FALSE(front());
}

TEST_F(GridLayout, AWebTabInAPanelLoadsItsPage) {
  launch();
  ASSERT_TRUE(driver.tap("About"));
  auto web = std::dynamic_pointer_cast<WebViewController>(front()->subControllers.at(0));
  ASSERT_TRUE(web);
  ASSERT_TRUE(web->webview);
  ASSERT_TRUE(loop().runUntil([&] { return !web->webview->currentURL().empty() && !web->webview->isLoading(); },
                              zvtest::kNetworkPatience));
  EXPECT_EQ(web->webview->currentURL(), fixture.server().baseUrl() + "/pages/lighthouse.html");
  EXPECT_EQ(fixture.count("/pages/lighthouse.html"), 1u);

  // Closed and opened again, the page loads once more; a container closing
  // over it does not reload it.
  ASSERT_TRUE(driver.tap("Back"));
  loop().advance(platform::Duration(0.4));
  ASSERT_TRUE(driver.tap("About"));
  ASSERT_TRUE(loop().runUntil([&] { return fixture.count("/pages/lighthouse.html") == 2; }, zvtest::kNetworkPatience));
}

// Nine tabs and a More button: the menu's last tile lists the tabs it has no room for.
class GridMoreTile : public GridLayout {
 protected:
  void SetUp() override {
    GridLayout::SetUp();
    auto settings = platform::parseJson(readFile(fixture.fixtures() / "lighthouse/settings.json"));
    ASSERT_TRUE(settings);
    (*settings)[0]["moreButtonNavigation"] = "YES";
    fixture.writeFixture("lighthouse/settings.json", settings->dump());
    auto tabs = platform::parseJson(readFile(fixture.fixtures() / "lighthouse/tabs.json"));
    ASSERT_TRUE(tabs);
    for (int i = 1; i <= 6; ++i)
      tabs->push_back({{"ViewController", "MessagesViewController"},
                       {"TabLabel", "Extra " + std::to_string(i)},
                       {"tab_id", std::to_string(50 + i)}});
    // One listed tab with the white icon its tile shows.
    (*tabs)[tabs->size() - 2]["TabImage"] = "icon_mail.png";
    fixture.writeFixture("lighthouse/tabs.json", tabs->dump());
  }
  static std::string readFile(const std::filesystem::path& path) {
    return platform::files::read(path).value_or("");
  }
};

TEST_F(GridMoreTile, OpensTheListOfTheRemainingTabsWhoseRowsOpenThem) {
  launch();
  auto opened = driver.tap("More");
  ASSERT_TRUE(opened) << opened.message << "\n" << driver.tree();
  auto container = front();
  ASSERT_TRUE(container);
  auto list = std::dynamic_pointer_cast<MoreTableViewControlleriPad>(container->subControllers.at(0));
  ASSERT_TRUE(list);
  // The tabs from the More tile's own slot on (five slots, the fifth the tile's).
  ASSERT_EQ(list->viewControllers.size(), 5u);
  EXPECT_EQ(list->viewControllers.front()->title(), "Extra 2");
  // Pictures arrive on their own time (the home's header and strip, the
  // panel's header): the tree is compared with every one of them in.
  auto allPicturesIn = [&] {
    // The strip's pictures off screen count too: once all are in, it starts sliding.
    if (!home->backgroundScrollView || home->backgroundScrollView->countOfimagesInOrder != 0) return false;
    // The list's tab icons too (the fifth extra tab has one).
    for (const auto& cell : list->tblView->visibleCells())
      if (auto row = std::dynamic_pointer_cast<MoreTableCellViewiPad>(cell);
          row && row->txtControllerName && row->txtControllerName->text == "Extra 5" &&
          !(row->iconImage && row->iconImage->image))
        return false;
    std::istringstream lines(driver.tree());
    for (std::string line; std::getline(lines, line);) {
      if (line.find("[animating]") != std::string::npos) return false;
      if (line.find("#7777") != std::string::npos && line.find("[image ") == std::string::npos) return false;
    }
    return true;
  };
  ASSERT_TRUE(loop().runUntil(allPicturesIn, zvtest::kNetworkPatience)) << driver.tree();
  loop().runUntilIdle();
  EXPECT_GOLDEN(driver.tree(), "grid-more-list");

  // The white tile icon is drawn dark on the list's light rows.
  std::shared_ptr<platform::Image> icon;
  ASSERT_TRUE(loop().runUntil(
      [&] {
        for (const auto& cell : list->tblView->visibleCells())
          if (auto row = std::dynamic_pointer_cast<MoreTableCellViewiPad>(cell);
              row && row->txtControllerName && row->txtControllerName->text == "Extra 5" && row->iconImage)
            icon = row->iconImage->image;
        return icon != nullptr;
      },
      zvtest::kNetworkPatience));
  int inked = 0, light = 0;
  for (int y = 0; y < icon->pixelHeight(); ++y)
    for (int x = 0; x < icon->pixelWidth(); ++x)
      if (auto p = icon->pixelAt(x, y); p.a > 200) (p.r > 128 ? light : inked)++;
  EXPECT_GT(inked, 0);
  EXPECT_EQ(light, 0) << "a white icon on a light row cannot be seen";

  ASSERT_TRUE(driver.tap("Extra 6"));
  auto screen = front();
  ASSERT_TRUE(screen);
  EXPECT_NE(screen, container);
  EXPECT_EQ(title(*screen), "Extra 6");
}

TEST(GridHomeMenu, StartsFoldedWhenAskedAndFoldsAndUnfoldsOnItsHandle) {
  AppTestServer fixture{"lighthouse"};
  MessagesScreens::registerScreens();
  platform::UserDefaults::standard().setString("folded", "YES");
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  auto home = shell.root()->homeViewController;
  ASSERT_TRUE(home);
  platform::RunLoop::main().runUntilIdle();
  platform::RunLoop::main().advance(platform::Duration(4.5));
  auto menu = home->overlayMenu;
  EXPECT_TRUE(menu->isFolded());
  EXPECT_EQ(menu->frame(), Rect(0, 460 - 65, 28, 65));
  ASSERT_TRUE(menu->mainButton());
  EXPECT_EQ(menu->mainButton()->frame(), Rect(0, 0, 28, 65));

  platform::Driver driver;
  auto unfold = driver.tap("Menu");
  ASSERT_TRUE(unfold) << unfold.message << "\n" << driver.tree();
  EXPECT_FALSE(menu->isFolded());
  EXPECT_EQ(menu->frame(), Rect(0, 460 - 65, 320, 65));
  EXPECT_EQ(menu->mainButton()->frame(), Rect(320 - 28, 0, 28, 65));
  EXPECT_TRUE(driver.findText("News"));
  ASSERT_TRUE(driver.tap("Menu"));
  EXPECT_TRUE(menu->isFolded());
  EXPECT_FALSE(driver.findText("Breads"));
}

}  // namespace
}  // namespace zv
