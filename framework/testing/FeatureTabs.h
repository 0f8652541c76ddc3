// The one way a feature's screen test stands its tab up, as a user meets it:
// made by the screen factory's rule from a tab descriptor (registered classes
// only, the device's interface file, the descriptor's rows, a navigation
// controller when the descriptor asks for one or the screen is a home), in a
// key window of the device's size, its first load ended and its pictures
// settled; a shell that answers as the tab-bar layout (or, with grid, as the
// grid container) and owns the app's records store, a real SQLite file in
// the test's data root; and a business of the test's own on the stand-in
// content server, whose feeds each test writes. A new tab's test needs one
// line of set-up:
//
//   class NewsTab : public zvtest::FeatureTabs {
//    protected:
//     NewsTab() : FeatureTabs("newstest", zv::NewsScreens::registerScreens) {}
//   };
//   TEST_F(NewsTab, ...) {
//     writeFeed("news@tab_id=4", reply);
//     auto screen = open<zv::NewsViewController>(descriptor);
//     EXPECT_GOLDEN(tree(), "news-list");
//     ASSERT_TRUE(driver.tap("First story"));
//   }
//
// A feature's own testing/ folder keeps only what is its own (places,
// coupons' fixtures, cell readers).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/location/LocationManagerController.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/settings/BuildSettings.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

// The root controller's values and its factory, as the shell's: row colours
// the test sets, and screens made from descriptors by the factory's rule.
class FactoryRootStandIn : public zv::RootControllerValues {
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
  // Every descriptor the factory made a screen of, in order.
  std::vector<platform::Value> built;
};

// The shell: the tab-bar layout (screens push and present themselves) or,
// with grid, the grid layout (its container takes what a screen opens,
// loads its view, closes it on the screen's pop, and shows the header
// buttons), answering each as the app's shell does. It records what it is asked.
class FeatureShellStandIn : public zv::AppDelegateOperations {
 public:
  bool olderVersionOfApp() override { return !grid; }
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool, platform::Rect) override {
    opened.push_back(screen);
    if (grid) screen->view();
    return !grid;
  }
  // The app's grid container hides itself and lets go of the screen, so the
  // screen must not pop itself too.
  bool popViewContorllerInMasterContainer(bool) override {
    ++pops;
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
  void addNavigationBarButtonWithItem(const std::shared_ptr<platform::BarButtonItem>& item) override {
    headerItems.push_back(item);
  }
  void showMusicPlayer(bool visible) override { musicBarShown.push_back(visible); }
  // Opened from its file in the test's data root on first use.
  zv::ZembraaAppDatabase* database() override {
    if (!database_) database_ = std::make_unique<zv::ZembraaAppDatabase>();
    return database_.get();
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  // A new launch: the store opened afresh from its file.
  void relaunchDatabase() { database_ = std::make_unique<zv::ZembraaAppDatabase>(); }
  // The store let go of its file (a test edits the file, then relaunches).
  void closeDatabase() { database_.reset(); }

  bool grid = false;
  std::vector<std::shared_ptr<platform::ViewController>> opened, presented;
  int dismissals = 0, pops = 0;
  std::vector<std::pair<int, std::string>> leftButtons;
  std::function<void()> leftAction;
  // The items given to the container's header, in order.
  std::vector<std::shared_ptr<platform::BarButtonItem>> headerItems;
  // Every hide (false) and show (true) of the mini player, in order.
  std::vector<bool> musicBarShown;
  std::shared_ptr<FactoryRootStandIn> root = std::make_shared<FactoryRootStandIn>();

 private:
  std::unique_ptr<zv::ZembraaAppDatabase> database_;
};

class FeatureTabs : public PictureServer {
 protected:
  // business: the app code whose feeds the test writes; registerScreens:
  // the feature folder's registration, as the runner calls it.
  FeatureTabs(std::string business, std::function<void()> registerScreens)
      : business(std::move(business)), registerScreens_(std::move(registerScreens)) {}
  // For a feature that also reaches the server's secure address (a store
  // service, reservations): the stand-in listens on HTTPS too, its authority
  // trusted so peers stay verified, and the build settings' two content
  // addresses point at it until the test ends.
  struct OverHttps {};
  FeatureTabs(std::string business, std::function<void()> registerScreens, OverHttps)
      : FeatureTabs(std::move(business), std::move(registerScreens)) {
    serveHttps = true;
  }

  void SetUp() override {
    PictureServer::SetUp();
    if (serveHttps) {
      savedBuildSettings_ = zv::BuildSettings::current();
      savedCaFile_ = platform::UrlConnection::caFile();
      platform::UrlConnection::setCaFile(server->caFile().string());
      zv::BuildSettings settings = savedBuildSettings_;
      settings.contentServerURL = server->baseUrl();
      settings.contentServerSecureURL = server->httpsBaseUrl();
      zv::BuildSettings::setCurrent(settings);
    }
    std::filesystem::create_directories(fixtures.path() / business);
    std::filesystem::create_directories(fixtures.path() / "static" / "images" / "subtabicons");
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", business);
    // A business's row colours, each distinct, so a row in the wrong colour shows.
    root->oddRowColour = platform::Color::rgba(0.9, 0.95, 1.0);
    root->evenRowColour = platform::Color::rgba(1.0, 0.9, 0.8);
    root->oddRowTextColour = platform::Color::rgba(0, 0, 0.5);
    root->evenRowTextColour = platform::Color::rgba(0.5, 0, 0);
    zv::LocationManagerController::resetForTesting();
    if (registerScreens_) registerScreens_();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    platform::AlertView::discardAll();
    closeTab();
    zv::LocationManagerController::resetForTesting();
    platform::LocationSource::shared().reset();
    PictureServer::TearDown();
    zv::setAppDelegate(nullptr);
    if (serveHttps) {
      zv::BuildSettings::setCurrent(savedBuildSettings_);
      platform::UrlConnection::setCaFile(savedCaFile_);
    }
  }

  // A reply of the business; file is the variant's name, "menu_items@id=3&tab_id=7".
  void writeFeed(const std::string& file, const platform::Value& reply) {
    std::ofstream(fixtures.path() / business / (file + ".json")) << reply.dump();
  }
  // The reply of feed name for one tab: "name@tab_id=<tab>".
  void writeFeed(const std::string& name, long long tab, const platform::Value& reply) {
    writeFeed(name + "@tab_id=" + std::to_string(tab), reply);
  }
  // A tab descriptor as a tab list gives it, in a navigation controller.
  static platform::Value tabDescriptor(const std::string& viewController, const std::string& label, long long tab) {
    return platform::Value{{"ViewController", viewController},
                           {"TabLabel", label},
                           {"tab_id", std::to_string(tab)},
                           {"NavigationController", "YES"}};
  }
  // A tab icon under the settings' icon folder (static/images/subtabicons/).
  void addIcon(const std::string& name, const platform::Data& bytes) {
    std::ofstream out(fixtures.path() / "static" / "images" / "subtabicons" / name, std::ios::binary);
    out << bytes;
  }

  // The tab as the factory builds it, in a key window of the device's size,
  // its first load ended and its pictures settled; the screen the tab shows
  // (inside its navigation controller when it has one), nullptr (a failed
  // expectation) when the class is not registered or is no Screen.
  template <class Screen = platform::ViewController>
  std::shared_ptr<Screen> open(const platform::Value& descriptor) {
    auto screen = show<Screen>(descriptor);
    if (screen) settleScreen(screen);
    return screen;
  }
  // The same, shown at once: its first load may still be under way.
  template <class Screen = platform::ViewController>
  std::shared_ptr<Screen> show(const platform::Value& descriptor) {
    auto built = shell->root->viewControllerFromJSON(descriptor, 0);
    EXPECT_TRUE(built) << platform::stringValue(descriptor, "ViewController") << " is not registered";
    if (!built) return nullptr;
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto shown = navigation ? navigation->topViewController() : built;
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
    auto screen = std::dynamic_pointer_cast<Screen>(shown);
    EXPECT_TRUE(screen) << platform::stringValue(descriptor, "ViewController") << " is not the class asked for";
    return screen;
  }

  // The tab goes, as when the app ends: window, navigation and driver dropped.
  void closeTab() {
    driver = platform::Driver();
    window.reset();
    navigation.reset();
    settleAll();
  }
  // The app closed and started again: screens gone, the records store reopened from its file.
  void restart() {
    platform::AlertView::discardAll();
    closeTab();
    shell->relaunchDatabase();
  }

  // The screen on top of the tab's navigation stack (the tab's screen without one).
  std::shared_ptr<platform::ViewController> top() const {
    if (navigation) return navigation->topViewController();
    return window ? window->rootViewController() : nullptr;
  }
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(top());
  }
  // The golden text dump of the window as it shows now.
  std::string tree() const {
    window->layoutIfNeeded();
    return platform::Driver(window).tree();
  }

  // Lets a screen shown (a list's or detail's load, its row pictures) finish.
  void settleScreen(const std::shared_ptr<platform::ViewController>& shown) {
    if (auto list = std::dynamic_pointer_cast<zv::AMMasterViewController>(shown)) {
      EXPECT_TRUE(runUntil([&] { return !list->activeDownload && !list->feedLoad.isLoading(); }));
      settle();
      if (list->operationQueue) list->operationQueue->waitUntilAllOperationsAreFinished();
    }
    if (auto detail = std::dynamic_pointer_cast<zv::AMDetailViewController>(shown)) {
      EXPECT_TRUE(runUntil([&] { return !detail->activeDownload && !detail->feedLoad.isLoading(); }));
    }
    settleAll();
  }
  // Every picture download and decode queued so far has ended and reported.
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      settleFeatureWork();
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }
  // Every request and queued operation under way has ended and its result
  // has run, the clock left where it stands: a late reply the app should
  // drop has come and gone, however slow the machine.
  void settleWorkUnderWay() {
    // A result may start more work, so settled means nothing under way
    // once the posted tasks have run; the count is read before them.
    EXPECT_TRUE(runUntil(
        [] { return platform::activity::pending() == 0 && platform::RunLoop::main().runUntilIdle() == 0; }));
    settleAll();
  }
  // Work of the feature's own that runs off the main thread (reservation
  // requests in the background): waited for before each settling round.
  virtual void settleFeatureWork() {}
  // Moves the manual clock, firing each timer due on the way, then settles.
  void advance(double seconds) {
    platform::RunLoop::main().advance(platform::Duration(seconds));
    settleAll();
  }

  // Each text shows whole beside front (a notice): in sight, nothing in
  // front of it, and clear of front's rectangle.
  void expectClearOf(const std::shared_ptr<platform::View>& front, const std::vector<std::string>& texts) const {
    ASSERT_TRUE(front);
    const auto frontRect = front->convertRect(front->bounds(), nullptr);
    for (const auto& text : texts) {
      auto shown = driver.findText(text);
      ASSERT_TRUE(shown) << text;
      EXPECT_TRUE(driver.isVisible(*shown)) << text;
      EXPECT_FALSE(driver.coveringView(shown)) << text << " is covered";
      EXPECT_FALSE(shown->convertRect(shown->bounds(), nullptr).intersects(frontRect)) << text << " lies under it";
    }
  }

  // The app's records, as the screens see them.
  std::shared_ptr<platform::RecordStore> store() { return shell->database()->managedObjectContext(); }
  std::vector<std::string> alertTitles() const {
    std::vector<std::string> titles;
    for (const auto& a : platform::AlertView::visibleAlerts()) titles.push_back(a->title);
    return titles;
  }
  static std::shared_ptr<platform::AlertView> shownAlert() {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  const std::string business;
  std::shared_ptr<FeatureShellStandIn> shell = std::make_shared<FeatureShellStandIn>();
  std::shared_ptr<FactoryRootStandIn> root = shell->root;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> navigation;
  platform::Driver driver;

 private:
  std::function<void()> registerScreens_;
  zv::BuildSettings savedBuildSettings_;
  std::string savedCaFile_;
};

}  // namespace zvtest
