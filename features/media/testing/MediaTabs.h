// The media tabs stood up through the shared feature-tab harness, in the
// business "mediatest", each inside a navigation controller as the demo's
// tabs are; pictures come from the stand-in's static folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "features/media/MediaScreens.h"
#include "framework/testing/FeatureTabs.h"

namespace zvtest {

class MediaTabs : public FeatureTabs {
 protected:
  static constexpr const char* kBusiness = "mediatest";
  MediaTabs() : FeatureTabs(kBusiness, zv::MediaScreens::registerScreens) {}

  void SetUp() override {
    FeatureTabs::SetUp();
    std::filesystem::create_directories(fixtures.path() / "static" / "gallery_images");
  }

  // A file of the server's static folder, by its path there.
  void writeStatic(const std::string& path, const platform::Data& bytes) {
    auto file = fixtures.path() / "static" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The tab in its navigation controller, its first load ended.
  std::shared_ptr<platform::ViewController> open(platform::Value descriptor) {
    descriptor["NavigationController"] = "YES";
    return FeatureTabs::open<platform::ViewController>(descriptor);
  }
};

}  // namespace zvtest
