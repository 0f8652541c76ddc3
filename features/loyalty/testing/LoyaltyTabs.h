// Stands the loyalty tabs up as the screen factory makes them: from a tab
// descriptor through the registry, in a navigation controller in a key
// window, feeds from a business of their own on the stand-in server, and
// the app's records in a real store file of the test's data root. A
// restart drops the store and every screen and opens the file anew.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "features/loyalty/LoyaltyScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

class LoyaltyShell : public zv::AppDelegateOperations {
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
  void showMusicPlayer(bool visible) override { musicBarShown.push_back(visible); }
  zv::ZembraaAppDatabase* database() override { return records.get(); }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  bool grid = false;
  std::unique_ptr<zv::ZembraaAppDatabase> records = std::make_unique<zv::ZembraaAppDatabase>();
  std::shared_ptr<zv::RootControllerValues> root = std::make_shared<zv::RootControllerValues>();
  std::vector<std::shared_ptr<platform::ViewController>> opened;
  std::vector<std::shared_ptr<platform::ViewController>> presented;
  int dismissals = 0;
  std::vector<bool> musicBarShown;
};

class LoyaltyTabs : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "loyaltytest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    zv::LoyaltyScreens::registerScreens();
    shell->root->oddRowColour = platform::Color::rgba(0.9, 0.95, 1.0);
    shell->root->evenRowColour = platform::Color::rgba(1.0, 0.9, 0.8);
    shell->root->oddRowTextColour = platform::Color::rgba(0, 0, 0.5);
    shell->root->evenRowTextColour = platform::Color::rgba(0.5, 0, 0);
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    platform::AlertView::discardAll();
    window.reset();
    zv::waitForImageDecoding();
    PictureServer::TearDown();
    zv::setAppDelegate(nullptr);
  }

  void writeFeed(const std::string& name, int tab, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (name + "@tab_id=" + std::to_string(tab) + ".json")) << reply.dump();
  }

  // The tab as the factory builds it, in a navigation controller in a key
  // window of the device's size, its first load ended.
  template <class Screen>
  std::shared_ptr<Screen> open(const platform::Value& descriptor) {
    std::string name = platform::stringValue(descriptor, "ViewController");
    auto screen = std::dynamic_pointer_cast<Screen>(zv::TabScreenRegistry::create(name));
    EXPECT_TRUE(screen) << name;
    if (!screen) return nullptr;
    screen->layoutName = platform::Device::isPad() ? name + "-iPad" : name;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *shell->root});
    navigation = std::make_shared<platform::NavigationController>(screen);
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto* s = screen.get();
    EXPECT_TRUE(runUntil([s] { return !s->activeDownload; }));
    settleAll();
    driver = platform::Driver(window);
    return screen;
  }

  // The app closed and started again: screens and store gone, the store file reopened.
  void restart() {
    platform::AlertView::discardAll();
    window.reset();
    navigation.reset();
    settleAll();
    shell->records = std::make_unique<zv::ZembraaAppDatabase>();
  }

  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }

  std::vector<std::string> alertTitles() const {
    std::vector<std::string> titles;
    for (const auto& a : platform::AlertView::visibleAlerts()) titles.push_back(a->title);
    return titles;
  }

  std::shared_ptr<LoyaltyShell> shell = std::make_shared<LoyaltyShell>();
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
  platform::Driver driver;
};

}  // namespace zvtest
