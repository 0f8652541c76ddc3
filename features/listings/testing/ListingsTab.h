// A tab of this folder stood up as the tab bar shows it, without the shell:
// made by the screen factory's registry from a tab descriptor, given the
// root controller's row colours, inside a navigation controller in a phone
// window; and a stand-in business of its own whose feeds each test writes.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/listings/ListingsScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

template <class Screen>
struct ListingsScreen {
  ListingsScreen(const platform::Value& descriptor, std::shared_ptr<zv::RootControllerValues> rootValues)
      : root(std::move(rootValues)) {
    zv::ListingsScreens::registerScreens();
    screen = std::dynamic_pointer_cast<Screen>(
        zv::TabScreenRegistry::create(platform::stringValue(descriptor, "ViewController")));
    if (!screen) return;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *root});
    navigation = std::make_shared<platform::NavigationController>(screen);
  }

  void show() {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  // The screen on top of the tab's navigation stack.
  std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(top());
  }
  std::string tree() const {
    window->layoutIfNeeded();
    return platform::Driver(window).tree();
  }

  std::shared_ptr<zv::RootControllerValues> root;
  std::shared_ptr<Screen> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
};

// The business "liststest" on a stand-in server of the test's own.
class ListingsServer : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "liststest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    root->oddRowColour = platform::Color::rgba(0.9, 0.95, 1.0);
    root->evenRowColour = platform::Color::rgba(1.0, 0.9, 0.8);
  }

  // A reply of the business: file is the variant's name, "menu_items@id=3&tab_id=7".
  void writeFeed(const std::string& file, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (file + ".json")) << reply.dump();
  }

  template <class Screen>
  std::unique_ptr<ListingsScreen<Screen>> open(const platform::Value& descriptor) {
    auto tab = std::make_unique<ListingsScreen<Screen>>(descriptor, root);
    EXPECT_TRUE(tab->screen);
    if (!tab->screen) return tab;
    tab->show();
    auto* screen = tab->screen.get();
    EXPECT_TRUE(runUntil([screen] { return !screen->activeDownload; }));
    return tab;
  }

  // Lets a list on top finish its load and its row pictures.
  void settleList(const std::shared_ptr<platform::ViewController>& shown) {
    auto list = std::dynamic_pointer_cast<zv::AMMasterViewController>(shown);
    if (list) {
      EXPECT_TRUE(runUntil([&] { return !list->activeDownload; }));
    }
    settle();
    if (list && list->operationQueue) list->operationQueue->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }

  std::shared_ptr<zv::RootControllerValues> root = std::make_shared<zv::RootControllerValues>();
};

}  // namespace zvtest
