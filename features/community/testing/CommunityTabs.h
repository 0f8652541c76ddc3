// The community tabs on the shared feature-tab harness: their business on
// the stand-in server, their screens registered as the runner does, and
// the few helpers of their own (a reply of any kind, a page other than a
// tab put in the window, a load waited for).
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/community/CommunityScreens.h"
#include "framework/testing/FeatureTabs.h"

namespace zvtest {

class CommunityTabs : public FeatureTabs {
 protected:
  static constexpr const char* kBusiness = "communitytest";
  CommunityTabs() : FeatureTabs(kBusiness, zv::CommunityScreens::registerScreens) {}

  void TearDown() override {
    FeatureTabs::TearDown();
    platform::Device::reset();
  }

  // A reply of the business: name@args with its extension ("fan_wall_post" ".txt").
  void writeReply(const std::string& name, const std::string& args, const std::string& body,
                  const std::string& extension = ".json") {
    std::ofstream(fixtures.path() / business / (name + (args.empty() ? "" : "@" + args) + extension)) << body;
  }

  // A page that is no tab (one that embeds a wall) as the window's screen.
  void showPage(const std::shared_ptr<platform::ViewController>& top) {
    navigation = std::dynamic_pointer_cast<platform::NavigationController>(top);
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(top);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
  }

  void waitForLoad(zv::AMDetailViewController& screen) {
    EXPECT_TRUE(runUntil([&screen] { return !screen.activeDownload; }));
    settleAll();
    if (window) window->layoutIfNeeded();
  }
};

}  // namespace zvtest
