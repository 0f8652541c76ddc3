// The news reader stood up as a user meets it: the tab made by the screen
// factory from a tab descriptor (interface file of the device, navigation
// controller) in a key window, on a shell owning a real records store in
// the test's data folder; a stand-in server with the business "newstest"
// and the two outside services imitated under /newsfeed and /twitter-search
// from files each test writes.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/news/NewsScreens.h"
#include "features/news/NewsSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

class NewsFactoryRoot : public zv::RootControllerValues {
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

// The tab-bar layout: screens push and present themselves.
class NewsShell : public zv::AppDelegateOperations {
 public:
  zv::ZembraaAppDatabase* database() override { return database_.get(); }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }
  void relaunchDatabase() { database_ = std::make_unique<zv::ZembraaAppDatabase>(); }

  std::shared_ptr<NewsFactoryRoot> root = std::make_shared<NewsFactoryRoot>();

 private:
  std::unique_ptr<zv::ZembraaAppDatabase> database_ = std::make_unique<zv::ZembraaAppDatabase>();
};

// Counts the news notifications as they are posted.
struct NewsNotificationLog {
  NewsNotificationLog() {
    for (const char* name : {"kNotificationGoogleNewsGot", "kNotificationGoogleNewsFailed", "kNotificationTweetsGot",
                             "kNotificationTweetsFailed"})
      platform::NotificationCenter::defaultCenter().addObserver(
          anchor, name, [this](const platform::Notification& n) { names.push_back(n.name); });
  }
  std::vector<std::string> names;
  std::shared_ptr<int> anchor = std::make_shared<int>(0);
};

class NewsServer : public PictureServer {
 protected:
  static constexpr const char* kBusiness = "newstest";

  void SetUp() override {
    PictureServer::SetUp();
    for (const char* dir : {kBusiness, "feed", "feed/news", "search"})
      std::filesystem::create_directories(fixtures.path() / dir);
    server->mount("/newsfeed", fixtures.path() / "feed");
    server->mount("/twitter-search", fixtures.path() / "search");
    auto& settings = zv::NewsSettings::shared();
    settings.newsFeedFrontPageURL = server->baseUrl() + "/newsfeed";
    settings.newsFeedSearchURL = server->baseUrl() + "/newsfeed";
    settings.newsSearchApiURL = server->baseUrl() + "/newsfeed";
    settings.twitterSearchURL = server->baseUrl() + "/twitter-search";
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", kBusiness);
    zv::NewsScreens::registerScreens();
    zv::setAppDelegate(shell);
  }
  void TearDown() override {
    window.reset();
    navigation.reset();
    settleNews();
    zv::setAppDelegate(nullptr);
    PictureServer::TearDown();
  }

  // A file of an imitation or the business: "feed/news/feeds@q=jazz.xml".
  void writeFixture(const std::string& path, const std::string& text) {
    std::ofstream(fixtures.path() / path, std::ios::binary) << text;
  }

  // The tab as the factory builds it, shown in a key window.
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
    return navigation->topViewController();
  }
  template <class T>
  std::shared_ptr<T> topAs() const {
    return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
  }
  std::string tree() {
    window->layoutIfNeeded();
    return driver.tree();
  }

  // Every picture and queued task so far has ended.
  void settleNews() {
    for (int i = 0; i < 3; ++i) {
      settle();
      zv::waitForImageDecoding();
      platform::RunLoop::main().runUntilIdle();
    }
  }
  // Runs the loop until the log holds n notifications.
  bool waitForNotifications(const NewsNotificationLog& log, std::size_t n) {
    return runUntil([&] { return log.names.size() >= n; });
  }
  static std::vector<std::string> alertTitles() {
    std::vector<std::string> out;
    for (const auto& alert : platform::AlertView::visibleAlerts()) out.push_back(alert->title);
    return out;
  }

  std::shared_ptr<NewsShell> shell = std::make_shared<NewsShell>();
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> navigation;
  platform::Driver driver;
};

}  // namespace zvtest
