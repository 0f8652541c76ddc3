// The shell's container operations with a grid home as master: which
// layout answers what, the frames of opened screens on both idioms, modal
// screens and who hears the appearance calls when containers close.
#include <gtest/gtest.h>

#include "app/ContainerMasterViewController.h"
#include "app/ZAHomeViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/ParentViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

using platform::Rect;

// Counts what its container tells it.
class Watched : public ParentViewController {
 public:
  void childViewWillAppear(bool) override { ++willAppear; }
  void childViewDidAppear(bool) override { ++didAppear; }
  void childViewWillDisappear(bool) override { ++willDisappear; }
  void childViewDidDisappear(bool) override { ++didDisappear; }
  int willAppear = 0, didAppear = 0, willDisappear = 0, didDisappear = 0;
};

class ShellContainers : public ::testing::Test {
 protected:
  // The home's view is loaded here because loading resets the music setting; a test that wants
  // music on must write it after this call. The base address is a local port, so the home's
  // requests stay on this machine.
  void makeGrid() {
    ContentRequest::setBaseAddress("http://127.0.0.1:1");
    home = ZAHomeViewController::create();
    home->view();
    app->masterViewController = home;
  }
  // Null when nothing is open or the current controller is not a container.
  std::shared_ptr<ContainerMasterViewController> front() const {
    return std::dynamic_pointer_cast<ContainerMasterViewController>(app->currentViewController);
  }

  // Created without running the launch sequence, so each test begins with no grid home.
  std::shared_ptr<ZembraVaruAppDelegate> app = ZembraVaruAppDelegate::create();
  std::shared_ptr<ZAHomeViewController> home;
};

TEST_F(ShellContainers, TheTabBarLayoutLeavesEverythingToTheCaller) {
  auto screen = std::make_shared<platform::ViewController>();
  EXPECT_TRUE(app->olderVersionOfApp());
  // True means the caller has to act, so these four answers together say that the shell did
  // nothing.
  EXPECT_TRUE(app->addViewToContainer(screen));
  EXPECT_TRUE(app->popViewContorllerInMasterContainer(true));
  EXPECT_TRUE(app->presentModelViewInMasterContainer(screen));
  EXPECT_TRUE(app->dismissModelViewInMasterContainer(true));
  EXPECT_FALSE(app->currentViewController);
  // The refusal comes before the screen is touched: asking for its view would have loaded it.
  EXPECT_FALSE(screen->isViewLoaded());

  makeGrid();
  EXPECT_FALSE(app->olderVersionOfApp());
  // The reload drops the grid home, which brings back the answers of the tab-bar layout.
  app->reloadEverything();
  EXPECT_TRUE(app->olderVersionOfApp());
}

TEST_F(ShellContainers, PhoneScreensFillTheWindowBelowTheHeader) {
  for (bool music : {false, true}) {
    makeGrid();  // the home sets it off as it loads
    platform::UserDefaults::standard().setBool("MusicOnFront", music);
    auto screen = std::make_shared<platform::ViewController>();
    // The frame passed in must have no effect on a phone. The 480 high window gives 480 - 20 = 460
    // for the panel and 480 - 64 = 416 for the screen, less 40 with music.
    EXPECT_FALSE(app->addViewToContainer(screen, true, Rect(0, 0, 320, 300)));
    EXPECT_EQ(front()->view()->frame(), Rect(0, 0, 320, 460));
    EXPECT_EQ(screen->view()->frame(), Rect(0, 44, 320, music ? 376 : 416));
    EXPECT_TRUE(screen->view()->clipsToBounds);
    EXPECT_EQ(front()->view()->superview(), home->view());
  }
}

TEST_F(ShellContainers, TabletScreensKeepTheFrameTheyAreGiven) {
  auto profile = platform::DeviceProfile::tablet();
  // Set before the grid is made, so that the home and the opened screens both see a tablet.
  platform::Device::setProfile(profile);
  for (bool music : {false, true}) {
    makeGrid();  // the home sets it off as it loads
    platform::UserDefaults::standard().setBool("MusicOnFront", music);
    auto screen = std::make_shared<platform::ViewController>();
    EXPECT_FALSE(app->addViewToContainer(screen, false, Rect(10, 20, 500, 600)));
    // The panel is the given height plus the header, 600 + 44 or 600 + 24, while the screen keeps
    // all of its own frame.
    EXPECT_EQ(front()->view()->frame(), Rect(0, 0, 500, music ? 624 : 644));
    EXPECT_EQ(screen->view()->frame(), Rect(10, 20, 500, 600));
  }
}

TEST_F(ShellContainers, ModalScreensGoUpFromTheFrontContainerElseFromTheHome) {
  makeGrid();
  auto sheet = std::make_shared<platform::ViewController>();
  EXPECT_FALSE(app->presentModelViewInMasterContainer(sheet));
  EXPECT_EQ(home->modalViewController(), sheet);
  // Taken down before the same sheet goes up again, so that the second half can tell the new host
  // from the old one.
  EXPECT_FALSE(app->dismissModelViewInMasterContainer(false));
  EXPECT_FALSE(home->modalViewController());

  app->addViewToContainer(std::make_shared<platform::ViewController>());
  EXPECT_FALSE(app->presentModelViewInMasterContainer(sheet));
  EXPECT_EQ(front()->modalViewController(), sheet);
  EXPECT_FALSE(home->modalViewController());
}

TEST_F(ShellContainers, ClosingAContainerTellsTheScreensOfTheOneBelow) {
  makeGrid();
  auto below = std::make_shared<Watched>();
  auto above = std::make_shared<Watched>();
  app->addViewToContainer(below);
  // Kept to prove later that the very same container returns to the front, not a new one for the
  // same screen.
  auto first = front();
  app->addViewToContainer(above);
  EXPECT_EQ(home->subControllers.size(), 2u);

  app->activateCurrentViewController();
  EXPECT_EQ(above->willDisappear, 1);
  EXPECT_EQ(above->didDisappear, 1);
  EXPECT_EQ(front(), first);
  EXPECT_EQ(home->subControllers.size(), 1u);
  // Once when its panel opened, once when the panel above it closed.
  EXPECT_EQ(below->willAppear, 2);
  EXPECT_EQ(below->didAppear, 2);

  app->activateCurrentViewController();
  // Still only one: being covered by the second panel was not reported as a disappearance, closing
  // is.
  EXPECT_EQ(below->willDisappear, 1);
  EXPECT_FALSE(app->currentViewController);
  EXPECT_TRUE(home->subControllers.empty());
}

TEST_F(ShellContainers, TheNavigationBarRequestsReachTheFrontContainersHeader) {
  platform::UserDefaults::standard().setObject("settings", platform::Value{{"NavigationBarColor", "112233"}});
  makeGrid();
  // Were this request kept for later, its button would show up among the items counted below.
  app->addNavigationBarButtonLeftWithType(0, "Ignored", nullptr);  // no container: nothing
  app->addViewToContainer(std::make_shared<platform::ViewController>());
  app->addNavigationBarButtonLeftWithType(0, "Edit", nullptr);
  auto items = front()->headerView->toolBarController->items();
  // Stops the test here if the count is wrong, since the next line reads index 2 unchecked.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]->title, "Edit");
  auto ready = std::make_shared<platform::BarButtonItem>("Done", platform::BarButtonItemStyle::Done, nullptr);
  app->addNavigationBarButtonWithItem(ready);
  // The ready-made item takes the place of "Edit" at index 2 instead of being added after it.
  EXPECT_EQ(front()->headerView->toolBarController->items().at(2), ready);
}

}  // namespace
}  // namespace zv
