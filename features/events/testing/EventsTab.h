// The events manager stood up as a user meets it: the tab made by the
// screen factory from a tab descriptor (interface file of the device,
// navigation controller) in a key window, and a stand-in server with the
// business "eventstest" whose replies each test writes.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/events/EventsScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

// Builds a tab's screen from its descriptor through the real registry, so a test depends on the
// same registration as the app.
class EventsFactoryRoot : public zv::RootControllerValues {
 public:
  // Returns nullptr for a name that isn't registered, which open() reports as a test failure.
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) override {
    std::string name = platform::stringValue(tab, "ViewController");
    auto screen = zv::TabScreenRegistry::create(name);
    if (!screen) return nullptr;
    // Set before anything loads the view. On an iPad, EventsManagerViewController becomes
    // EventsManagerViewController-iPad.
    screen->layoutName = platform::Device::isPad() ? name + "-iPad" : name;
    screen->setTitle(platform::stringValue(tab, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {tab, count, *this});
    return std::make_shared<platform::NavigationController>(screen);
  }
};

class EventsShell : public zv::AppDelegateOperations {
 public:
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }
  std::shared_ptr<EventsFactoryRoot> root = std::make_shared<EventsFactoryRoot>();
};

class EventsServer : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "eventstest";

  // The base class goes first because the fixture folder and the server used below come from it.
  // The address, business code and screens are in place before a test can open a tab.
  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    shell->root->oddRowColour = platform::Color::rgba(0.95, 0.92, 0.98);
    shell->root->evenRowColour = platform::Color::whiteColor();
    zv::EventsScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    // The screens are released first, then work they left pending runs while the shell and the
    // server still exist. Only after that are both taken away.
    window.reset();
    navigation.reset();
    settleEvents();
    zv::setAppDelegate(nullptr);
    PictureServer::TearDown();
  }

  // A reply of the business: file is the variant's name, "events_v2@tab_id=420".
  void writeReply(const std::string& file, const platform::Value& reply) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // test makes its next request.
    std::ofstream(fixtures.path() / kBusiness / (file + ".json")) << reply.dump();
  }

  // Shows the tab in a key window and returns its top screen once loading has calmed down, or
  // nullptr if it couldn't be built. Replies must be written before this call, since the screen
  // may request them while it opens.
  std::shared_ptr<platform::ViewController> open(const platform::Value& descriptor) {
    auto built = shell->root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built) << platform::stringValue(descriptor, "ViewController") << " is not registered";
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
    auto list = std::dynamic_pointer_cast<zv::AMMasterViewController>(navigation->topViewController());
    // Only list screens expose a running download to wait for; other screens rely on settleEvents
    // alone.
    if (list) EXPECT_TRUE(runUntil([&] { return !list->activeDownload; }));
    settleEvents();
    return navigation->topViewController();
  }
  template <class T>
  std::shared_ptr<T> topAs() const {
    // Gives nullptr when nothing is open or the top screen has another type, so a test can use it
    // to check which screen is showing.
    return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
  }
  std::string tree() {
    // Applies pending layout so the dump shows current frames. A window must exist, so open() has
    // to succeed first.
    window->layoutIfNeeded();
    return driver.tree();
  }
  void settleEvents() {
    // Finishing one kind of work can queue another, such as a reply that leads to a picture to
    // decode and then to an update on the main loop, so one round may not be enough.
    for (int i = 0; i < 3; ++i) {
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }
  static std::vector<std::string> alertTitles() {
    std::vector<std::string> out;
    for (const auto& alert : platform::AlertView::visibleAlerts()) out.push_back(alert->title);
    return out;
  }

  // GoogleTest creates a new fixture object for each test, so the shell and its root start fresh
  // every time.
  std::shared_ptr<EventsShell> shell = std::make_shared<EventsShell>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> navigation;
  platform::Driver driver;
};

}  // namespace zvtest
