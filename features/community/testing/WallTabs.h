// The wall of posts on the community harness: its tab, its pages of posts
// written for the stand-in server, and the waits a page or a replies load
// take. The manager's, the list's and the replies' tests share it.
#pragma once
#include <string>
#include <vector>

#include "features/community/FanWallManagerViewController.h"
#include "features/community/testing/CommunityTabs.h"
#include "framework/location/MyCLController.h"
#include "platform/services/location/LocationSource.h"

namespace zvtest {

constexpr int kWallTab = 404;

// count posts numbered from first, every third with a photo.
inline platform::Value wallPosts(int first, int count, const std::string& who = "Fan") {
  platform::Value posts = platform::Value::array();
  for (int n = first; n < first + count; ++n)
    posts.push_back(platform::Value{{"id", std::to_string(n)},
                                    {"name", who + " " + std::to_string(n)},
                                    {"comment", "Post number " + std::to_string(n)},
                                    {"time_ago", std::to_string(n) + " min ago"},
                                    {"image", ""},
                                    {"uploadedImage", n % 3 == 0 ? "{{base}}/pics/wall-" + std::to_string(n) + ".png" : ""},
                                    {"latitude", "50.365"},
                                    {"longitude", "-4.14"}});
  return posts;
}

class WallTabs : public CommunityTabs {
 protected:
  void SetUp() override {
    CommunityTabs::SetUp();
    platform::LocationSource::shared().setLocation(platform::Coordinate{50.3652, -4.1421});
  }
  void TearDown() override {
    zv::MyCLController::resetForTesting();
    CommunityTabs::TearDown();
  }

  // A page of the Recents segment at offset.
  void writeWallPage(int offset, const platform::Value& posts) {
    writeReply("comment_list", "offset=" + std::to_string(offset) + "&tab_id=404", posts.dump());
  }

  std::shared_ptr<zv::FanWallManagerViewController> openWall() {
    auto manager = show<zv::FanWallManagerViewController>(
        tabDescriptor("FanWallManagerViewController", "Wall", kWallTab));
    if (manager) waitForPage(*manager);
    return manager;
  }

  void waitForPage(zv::FanWallManagerViewController& manager) {
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(runUntil([&] { return manager.wallpostController && !manager.activeDownload; }));
    settleAll();
    if (window) window->layoutIfNeeded();
  }

  // Requests the stand-in took for the wall's lists, each as its fields.
  std::vector<zvserver::NameValues> listQueries() const {
    std::vector<zvserver::NameValues> queries;
    for (const auto& r : server->requestsTo("/iphone/comment_list.php")) queries.push_back(r.query);
    return queries;
  }
};

}  // namespace zvtest
