// The coupon tabs stood up as the screen factory makes them: from a tab
// descriptor through the registry, with the root's row colours, inside a
// navigation controller in a phone window; a shell that owns the app's
// records store (a real SQLite file in the test's data root) and answers
// the grid container's questions; the device's position from the location
// source; and a stand-in business whose feeds each test writes.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/coupons/CouponScreens.h"
#include "framework/content/ContentRequest.h"
#include "framework/location/LocationManagerController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/LocationSource.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

class CouponShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    return !grid;
  }
  void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) override {
    leftButtons.push_back({type, text});
    leftAction = std::move(action);
  }
  zv::ZembraaAppDatabase* database() override { return store.get(); }
  void showMusicPlayer(bool visible) override { musicBar.push_back(visible); }

  bool grid = false;
  std::vector<std::shared_ptr<platform::ViewController>> opened;
  std::vector<std::pair<int, std::string>> leftButtons;
  std::function<void()> leftAction;
  // Every hide (false) and show (true) of the mini player, in order.
  std::vector<bool> musicBar;
  // Made in the test's own data root.
  std::unique_ptr<zv::ZembraaAppDatabase> store;
};

template <class Screen>
struct CouponScreen {
  CouponScreen(const platform::Value& descriptor, zv::RootControllerValues& root) {
    screen = std::dynamic_pointer_cast<Screen>(
        zv::TabScreenRegistry::create(platform::stringValue(descriptor, "ViewController")));
    if (!screen) return;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, root});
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
  platform::Driver driver() const { return platform::Driver(window); }

  std::shared_ptr<Screen> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
};

class CouponsServer : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "coupontest";

  void SetUp() override {
    PictureServer::SetUp();
    std::filesystem::create_directories(fixtures.path() / kBusiness);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    root.oddRowColour = platform::Color::rgba(0.9, 0.95, 1.0);
    root.evenRowColour = platform::Color::rgba(1.0, 0.9, 0.8);
    root.oddRowTextColour = platform::Color::rgba(0.1, 0.1, 0.5);
    root.evenRowTextColour = platform::Color::rgba(0.5, 0.1, 0.1);
    zv::LocationManagerController::resetForTesting();
    zv::CouponScreens::registerScreens();
    shell->store = std::make_unique<zv::ZembraaAppDatabase>();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    zv::LocationManagerController::resetForTesting();
    platform::LocationSource::shared().reset();
    zv::setAppDelegate(nullptr);
    PictureServer::TearDown();
  }

  // A reply of the business: file is the variant's name, "coupons".
  void writeFeed(const std::string& file, const platform::Value& reply) {
    std::ofstream(fixtures.path() / kBusiness / (file + ".json")) << reply.dump();
  }

  template <class Screen>
  std::unique_ptr<CouponScreen<Screen>> open(const platform::Value& descriptor) {
    auto tab = std::make_unique<CouponScreen<Screen>>(descriptor, root);
    EXPECT_TRUE(tab->screen);
    if (!tab->screen) return tab;
    auto* screen = tab->screen.get();
    EXPECT_TRUE(runUntil([screen] { return !screen->activeDownload; }));
    platform::RunLoop::main().runUntilIdle();
    return tab;
  }

  // A month passes, so stored replies are out of date. The location finder
  // restarts every 2 s while it runs: it is stopped first (a screen opened
  // later starts it again), or the month would take a million steps.
  static void monthPasses() {
    zv::LocationManagerController::sharedInstance()->stopLocationFinding();
    platform::RunLoop::main().advance(platform::Duration(31 * 86400.0));
  }

  // The device stands here from now on (a live fix).
  static void standAt(platform::Coordinate where) {
    platform::LocationSource::shared().setLocation(where);
    platform::RunLoop::main().runUntilIdle();
  }

  static std::shared_ptr<platform::AlertView> shownAlert() {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  std::shared_ptr<CouponShell> shell = std::make_shared<CouponShell>();
  zv::RootControllerValues root;
};

}  // namespace zvtest
