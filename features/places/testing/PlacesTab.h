// A places tab stood up as the tab bar shows it, without the shell: made by
// the screen factory's registry from a tab descriptor, inside a navigation
// controller in a phone window; and a stand-in business of its own whose
// feeds each test writes.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/places/PlacesScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

struct PlacesTab {
  PlacesTab(const platform::Value& descriptor, const std::shared_ptr<zv::RootControllerValues>& root) {
    zv::PlacesScreens::registerScreens();
    screen = zv::TabScreenRegistry::create(platform::stringValue(descriptor, "ViewController"));
    if (!screen) return;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *root});
    navigation = std::make_shared<platform::NavigationController>(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(top());
  }
  std::string tree() const {
    window->layoutIfNeeded();
    return platform::Driver(window).tree();
  }

  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
};

// The business "placestest" on a stand-in server of the test's own.
class PlacesServer : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "placestest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    root->oddRowColour = platform::Color::rgba(0.9, 0.95, 1.0);
    root->evenRowColour = platform::Color::rgba(1.0, 0.9, 0.8);
  }

  // A reply of the business: file is the variant's name, "info_items@id=3&tab_id=7".
  void writeFeed(const std::string& file, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (file + ".json")) << reply.dump();
  }

  std::unique_ptr<PlacesTab> open(const platform::Value& descriptor) {
    auto tab = std::make_unique<PlacesTab>(descriptor, root);
    EXPECT_TRUE(tab->screen);
    if (tab->screen) settleScreen(tab->screen);
    return tab;
  }

  // Lets a screen on top finish its load, its pictures and its pages.
  void settleScreen(const std::shared_ptr<platform::ViewController>& shown) {
    if (auto list = std::dynamic_pointer_cast<zv::AMMasterViewController>(shown)) {
      EXPECT_TRUE(runUntil([&] { return !list->activeDownload; }));
      settle();
      if (list->operationQueue) list->operationQueue->waitUntilAllOperationsAreFinished();
    }
    if (auto detail = std::dynamic_pointer_cast<zv::AMDetailViewController>(shown)) {
      EXPECT_TRUE(runUntil([&] { return !detail->activeDownload; }));
      settle();
    }
    platform::RunLoop::main().runUntilIdle();
  }

  static void advance(double seconds) { platform::RunLoop::main().advance(platform::Duration(seconds)); }

  std::shared_ptr<zv::RootControllerValues> root = std::make_shared<zv::RootControllerValues>();
};

}  // namespace zvtest
