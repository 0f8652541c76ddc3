// Stands the salon business's reservation tab up as the tab bar shows it:
// made by the screen factory's registry from a tab descriptor, in a
// navigation controller in a key window, against a stand-in server that
// serves a copy of the salon fixtures over HTTP and HTTPS (its authority
// trusted, so every peer stays verified).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "features/booking/BookingScreens.h"
#include "features/booking/ReservationRequest.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageQueues.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CalendarZone.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

class BookingFactoryRoot : public zv::RootControllerValues {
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
  void hideAdView() override { ++adHides; }
  void showAdView() override { ++adShows; }
  int adHides = 0, adShows = 0;
};

// The shell of the tab-bar layout, or of the grid layout, whose container
// takes what a screen opens and whose header takes its button.
class BookingShell : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    return !grid;
  }
  bool popViewContorllerInMasterContainer(bool) override {
    ++pops;
    return !grid;
  }
  void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) override {
    headerButtons.push_back({type, text});
    headerAction = std::move(action);
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  bool grid = false;
  int pops = 0;
  std::vector<std::shared_ptr<platform::ViewController>> opened;
  std::vector<std::pair<int, std::string>> headerButtons;
  std::function<void()> headerAction;
  std::shared_ptr<BookingFactoryRoot> root = std::make_shared<BookingFactoryRoot>();
};

class BookingTabs : public ::testing::Test {
 protected:
  static constexpr const char* kSalon = "salon";
  static constexpr int kSalonTab = 602;

  void SetUp() override {
    std::filesystem::copy(zvserver::defaultFixturesDir() / kSalon, fixtures.path() / kSalon,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(fixtures.path() / "static" / "uploads" / "images" / "601");
    std::filesystem::copy(zvserver::defaultFixturesDir() / "static" / "uploads" / "images" / "601",
                          fixtures.path() / "static" / "uploads" / "images" / "601",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    zvserver::ServerOptions options;
    options.fixturesDir = fixtures.path();
    options.certDir = certs.path();
    server = std::make_unique<zvserver::ContentServer>(options);
    ASSERT_TRUE(server->start()) << server->startError();
    savedSettings = zv::BuildSettings::current();
    zv::BuildSettings settings = savedSettings;
    settings.contentServerURL = server->baseUrl();
    settings.contentServerSecureURL = server->httpsBaseUrl();
    zv::BuildSettings::setCurrent(settings);
    platform::UrlConnection::setCaFile(server->caFile().string());
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kSalon);
    low->setMaxConcurrentOperationCount(2);
    zv::ObjectStore::objectStore().setObject(low, zv::ImageQueues::kLowPriorityQueue);
    zv::ObjectStore::objectStore().setObject(high, zv::ImageQueues::kHighPriorityQueue);
    zv::BookingScreens::registerScreens();
    zv::setAppDelegate(shell);
  }

  void TearDown() override {
    settle();
    platform::AlertView::discardAll();
    window.reset();
    settle();
    low->setSuspended(false);
    low->waitUntilAllOperationsAreFinished();
    high->waitUntilAllOperationsAreFinished();
    server->stop();
    zv::setAppDelegate(nullptr);
    platform::UrlConnection::setCaFile("");
    platform::UrlConnection::setTimeoutLimit(platform::Duration(0));
    zv::BuildSettings::setCurrent(savedSettings);
    platform::Device::reset();
    platform::CalendarZone::setCalendarZoneOffset(nullptr);
  }

  // Every background request, picture and decode so far has ended and reported.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      zv::ReservationRequest::waitForBackgroundRequests();
      high->waitUntilAllOperationsAreFinished();
      low->waitUntilAllOperationsAreFinished();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }

  static bool runUntil(const std::function<bool()>& pred) {
    return platform::RunLoop::main().runUntil(pred, platform::Duration(30.0));
  }

  platform::Value salonTab() const {
    return platform::Value{{"ViewController", "ReservationViewController"},
                           {"TabLabel", "Appointments"},
                           {"tab_id", std::to_string(kSalonTab)},
                           {"NavigationController", "YES"}};
  }

  // The tab in a key window of the device's size, its first requests answered.
  template <class Screen>
  std::shared_ptr<Screen> open(const platform::Value& descriptor) {
    auto built = root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
    settle();
    return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
  }

  std::shared_ptr<platform::ViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }

  std::string alertText() const {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.back()->title + "|" + alerts.back()->message + "|" +
                                     alerts.back()->buttonTitleAtIndex(0);
  }

  void writeFixture(const std::string& name, const std::string& text) {
    zvtest::writeFile(fixtures.path() / kSalon / (name + ".json"), text);
  }

  TempDir fixtures, certs;
  std::unique_ptr<zvserver::ContentServer> server;
  zv::BuildSettings savedSettings;
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<BookingShell> shell = std::make_shared<BookingShell>();
  std::shared_ptr<BookingFactoryRoot> root = shell->root;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> navigation;
  platform::Driver driver;
};

}  // namespace zvtest
