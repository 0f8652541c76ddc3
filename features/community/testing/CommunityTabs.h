// Stands the community tabs up as the screen factory makes them: from a tab
// descriptor through the registry, with the device's interface file and a
// navigation controller, in a key window; feeds from a business of their own
// on the stand-in server, the social services' imitations on a second one.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "features/community/CommunityScreens.h"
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
#include "testing/TestEnvironment.h"

namespace zvtest {

// The root controller's factory, as the shell's: registered classes only.
class CommunityFactoryRoot : public zv::RootControllerValues {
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
  void hideAdView() override { ++adHidden; }
  void showAdView() override { ++adShown; }
  int adHidden = 0;
  int adShown = 0;
};

// The shell: the tab-bar layout (screens push and present themselves) or
// the grid layout (its container takes what a screen opens).
class CommunityShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    return !grid;
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }
  bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) override {
    presented.push_back(screen);
    return !grid;
  }
  bool dismissModelViewInMasterContainer(bool) override { return !grid; }
  void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) override {
    leftButtons.push_back({type, text});
    leftAction = std::move(action);
  }

  bool grid = false;
  std::vector<std::shared_ptr<platform::ViewController>> presented;
  std::vector<std::shared_ptr<platform::ViewController>> opened;
  std::vector<std::pair<int, std::string>> leftButtons;
  std::function<void()> leftAction;
  std::shared_ptr<CommunityFactoryRoot> root = std::make_shared<CommunityFactoryRoot>();
};

class CommunityTabs : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "communitytest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    zv::CommunityScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    zv::waitForImageDecoding();
    PictureServer::TearDown();
    zv::setAppDelegate(nullptr);
    platform::Device::reset();
  }

  // A reply of the business's: name@args.json (args "tab_id=70&parent_id=3").
  void writeReply(const std::string& name, const std::string& args, const std::string& body,
                  const std::string& extension = ".json") {
    std::ofstream(fixtures.path() / kBusiness / (name + (args.empty() ? "" : "@" + args) + extension)) << body;
  }

  // The tab in a key window of the device's size, its first load ended.
  template <class Screen>
  std::shared_ptr<Screen> open(const platform::Value& descriptor) {
    auto built = root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto screen = std::dynamic_pointer_cast<Screen>(navigation ? navigation->topViewController() : built);
    EXPECT_TRUE(screen);
    show(built);
    if (screen) waitForLoad(*screen);
    return screen;
  }

  void show(const std::shared_ptr<platform::ViewController>& top) {
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(top);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
  }

  void waitForLoad(zv::AMDetailViewController& screen) {
    EXPECT_TRUE(runUntil([&screen] { return !screen.activeDownload; }));
    settleAll();
  }

  // Every picture download and decode queued so far has ended and reported.
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
    if (window) window->layoutIfNeeded();
  }

  std::shared_ptr<CommunityShell> shell = std::make_shared<CommunityShell>();
  std::shared_ptr<CommunityFactoryRoot> root = shell->root;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;
  platform::Driver driver;
};

}  // namespace zvtest
