// What the news reader's tests need beyond the shared feature-tab harness:
// the business "newstest" and the two outside services imitated under
// /newsfeed and /twitter-search from files each test writes, and a log of
// the reader's notifications.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "features/news/NewsScreens.h"
#include "features/news/NewsSettings.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/foundation/NotificationCenter.h"

namespace zvtest {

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

class NewsTabs : public FeatureTabs {
 protected:
  NewsTabs() : FeatureTabs("newstest", zv::NewsScreens::registerScreens) {}

  void SetUp() override {
    FeatureTabs::SetUp();
    for (const char* dir : {"feed", "feed/news", "search"}) std::filesystem::create_directories(fixtures.path() / dir);
    server->mount("/newsfeed", fixtures.path() / "feed");
    server->mount("/twitter-search", fixtures.path() / "search");
    auto& settings = zv::NewsSettings::shared();
    settings.newsFeedFrontPageURL = server->baseUrl() + "/newsfeed";
    settings.newsFeedSearchURL = server->baseUrl() + "/newsfeed";
    settings.newsSearchApiURL = server->baseUrl() + "/newsfeed";
    settings.twitterSearchURL = server->baseUrl() + "/twitter-search";
  }

  // A file of an imitation or a picture: "feed/news/feeds@q=jazz.xml".
  void writeFixture(const std::string& path, const std::string& text) {
    std::ofstream(fixtures.path() / path, std::ios::binary) << text;
  }
  // Runs the loop until the log holds n notifications.
  bool waitForNotifications(const NewsNotificationLog& log, std::size_t n) {
    return runUntil([&] { return log.names.size() >= n; });
  }
};

}  // namespace zvtest
