// Stands the tool tabs up as the screen factory makes them: from a tab
// descriptor through the registry, with the device's interface file and a
// navigation controller, in a key window, on a shell that owns a real
// records store in the test's own data folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/tools/ToolsScreens.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

class ToolsFactoryRoot : public zv::RootControllerValues {
 public:
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) override {
    std::string name = platform::stringValue(tab, "ViewController");
    auto screen = zv::TabScreenRegistry::create(name);
    if (!screen) return nullptr;
    screen->layoutName = platform::Device::isPad() ? name + "-iPad" : name;
    screen->setTitle(platform::stringValue(tab, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {tab, count, *this});
    if (platform::stringValue(tab, "NavigationController") != "YES") return screen;
    return std::make_shared<platform::NavigationController>(screen);
  }
};

// The tab-bar layout (screens push and present themselves) or the grid
// layout (its container takes them and shows the header buttons).
class ToolsShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    if (grid) screen->view();
    return !grid;
  }
  bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) override {
    presented.push_back(screen);
    return !grid;
  }
  bool dismissModelViewInMasterContainer(bool) override {
    ++dismissals;
    return !grid;
  }
  void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) override {
    headerButtons.push_back({type, text});
    headerAction = std::move(action);
  }
  void showMusicPlayer(bool visible) override { musicBarShown.push_back(visible); }
  zv::ZembraaAppDatabase* database() override { return database_.get(); }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  // A new launch: the store opened afresh from its file.
  void relaunchDatabase() { database_ = std::make_unique<zv::ZembraaAppDatabase>(); }

  bool grid = false;
  std::vector<std::shared_ptr<platform::ViewController>> opened, presented;
  int dismissals = 0;
  std::vector<std::pair<int, std::string>> headerButtons;
  std::function<void()> headerAction;
  std::vector<bool> musicBarShown;
  std::shared_ptr<ToolsFactoryRoot> root = std::make_shared<ToolsFactoryRoot>();

 private:
  std::unique_ptr<zv::ZembraaAppDatabase> database_ = std::make_unique<zv::ZembraaAppDatabase>();
};

class ToolsTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::ToolsScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    window.reset();
    settle();
    zv::setAppDelegate(nullptr);
  }

  // The tab in a key window of the device's size.
  std::shared_ptr<platform::ViewController> open(const std::string& viewController, const std::string& label,
                                                 int tabId) {
    platform::Value descriptor{{"ViewController", viewController},
                               {"TabLabel", label},
                               {"tab_id", std::to_string(tabId)},
                               {"NavigationController", "YES"}};
    auto built = shell->root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built) << viewController << " is not registered";
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto screen = navigation ? navigation->topViewController() : built;
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    settle();
    driver = platform::Driver(window);
    return screen;
  }

  // Every picture decode and queued task so far has ended.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }
  // Moves the manual clock, firing each timer due on the way.
  static void advance(double seconds) {
    platform::RunLoop::main().advance(platform::Duration(seconds));
    settle();
  }

  std::shared_ptr<platform::RecordStore> store() { return shell->database()->managedObjectContext(); }

  std::shared_ptr<ToolsShell> shell = std::make_shared<ToolsShell>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> navigation;
  platform::Driver driver;
};

}  // namespace zvtest
