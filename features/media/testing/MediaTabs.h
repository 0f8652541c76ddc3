// Stands a media tab up as the shell builds it: made by the screen factory's
// registry from a tab descriptor, with the device's interface file, inside a
// navigation controller in a key window; feeds from a business of its own on
// the stand-in server, pictures from its static folder, and a shell that is
// the tab-bar layout or the grid layout's container.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "features/media/MediaScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

class MediaFactoryRoot : public zv::RootControllerValues {
 public:
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) override {
    std::string name = platform::stringValue(tab, "ViewController");
    auto screen = zv::TabScreenRegistry::create(name);
    if (!screen) return nullptr;
    screen->layoutName = platform::Device::isPad() ? name + "-iPad" : name;
    screen->setTitle(platform::stringValue(tab, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {tab, count, *this});
    return std::make_shared<platform::NavigationController>(screen);
  }
};

// The tab-bar layout (screens push and present themselves), or with grid
// the grid layout, whose container takes what a screen opens.
class MediaShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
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
    leftButtons.push_back({type, text});
    leftAction = std::move(action);
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  bool grid = false;
  std::vector<std::shared_ptr<platform::ViewController>> opened;
  std::vector<std::shared_ptr<platform::ViewController>> presented;
  int dismissals = 0;
  std::vector<std::pair<int, std::string>> leftButtons;
  std::function<void()> leftAction;
  std::shared_ptr<MediaFactoryRoot> root = std::make_shared<MediaFactoryRoot>();
};

class MediaTabs : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "mediatest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    std::filesystem::create_directories(fixtures.path() / "static" / "gallery_images");
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    zv::MediaScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    zv::waitForImageDecoding();
    PictureServer::TearDown();
    zv::setAppDelegate(nullptr);
  }

  // A reply of the business: file is the variant's name, "gallery@tab_id=7".
  void writeFeed(const std::string& file, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (file + ".json")) << reply.dump();
  }
  // A file of the server's static folder, by its path there.
  void writeStatic(const std::string& path, const platform::Data& bytes) {
    auto file = fixtures.path() / "static" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The tab in a key window of the device's size, its first load ended.
  std::shared_ptr<platform::ViewController> open(const platform::Value& descriptor) {
    auto built = root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto screen = navigation ? navigation->topViewController() : built;
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    if (auto* detail = dynamic_cast<zv::AMDetailViewController*>(screen.get()))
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

  std::string tree() {
    window->layoutIfNeeded();
    return driver.tree();
  }

  std::shared_ptr<MediaShell> shell = std::make_shared<MediaShell>();
  std::shared_ptr<MediaFactoryRoot> root = shell->root;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
  platform::Driver driver;
};

}  // namespace zvtest
