// Stands the home tab and the calculators up as the screen factory makes
// them: from a tab descriptor through the registry, with the device's
// interface file, the descriptor's row and (for the home) a navigation
// controller, in a key window; feeds from a business of their own on the
// stand-in server, pictures from its static folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/home/HomeScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

// The root controller's factory, as the shell's: registered classes only.
class FactoryRoot : public zv::RootControllerValues {
 public:
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) override {
    std::string name = platform::stringValue(tab, "ViewController");
    auto screen = zv::TabScreenRegistry::create(name);
    if (!screen) return nullptr;
    screen->layoutName = platform::Device::isPad() ? name + "-iPad" : name;
    screen->setTitle(platform::stringValue(tab, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {tab, count, *this});
    built.push_back(tab);
    if (!screen->isKindOf("HomeViewController") && platform::stringValue(tab, "NavigationController") != "YES")
      return screen;
    return std::make_shared<platform::NavigationController>(screen);
  }
  std::vector<platform::Value> built;
};

// The shell: the tab-bar layout (screens push themselves) or the grid
// layout (its container takes what a screen opens).
class HomeShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    return !grid;
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  bool grid = false;
  std::shared_ptr<FactoryRoot> root = std::make_shared<FactoryRoot>();
  std::vector<std::shared_ptr<platform::ViewController>> opened;
};

class HomeTabs : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "hometest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    std::filesystem::create_directories(fixtures.path() / "static" / "images" / "subtabicons");
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    zv::HomeScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    zv::waitForImageDecoding();
    PictureServer::TearDown();
    zv::setAppDelegate(nullptr);
  }

  void writeFeed(const std::string& name, int tab, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (name + "@tab_id=" + std::to_string(tab) + ".json")) << reply.dump();
  }
  void addIcon(const std::string& name, const platform::Data& bytes) {
    std::ofstream out(fixtures.path() / "static" / "images" / "subtabicons" / name, std::ios::binary);
    out << bytes;
  }

  // The tab in a key window of the device's size, its first load ended.
  std::shared_ptr<platform::ViewController> open(const platform::Value& descriptor) {
    auto built = root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto screen = navigation ? navigation->topViewController() : built;
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto* detail = dynamic_cast<zv::AMDetailViewController*>(screen.get());
    EXPECT_TRUE(detail);
    EXPECT_TRUE(runUntil([detail] { return !detail->activeDownload; }));
    settleAll();
    driver = platform::Driver(window);
    return screen;
  }

  // Every picture download and decode queued so far has ended and reported.
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }

  std::shared_ptr<HomeShell> shell = std::make_shared<HomeShell>();
  std::shared_ptr<FactoryRoot> root = shell->root;
  std::shared_ptr<platform::Window> window;
  platform::Driver driver;
};

}  // namespace zvtest
