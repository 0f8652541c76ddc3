// A page that shows the fan wall as its comment section, the way the video,
// music track and product pages do: it makes the wall from its interface
// file, gives it the item's id, its tab and itself as parentView, puts the
// wall's view in its own, points its Add button at the wall, and answers
// the two height calls (recorded in calls).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/community/FanWallViewController.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

namespace zvtest {

class FanWallHostPage : public platform::ViewController, public zv::FanWallHost {
 public:
  ZV_CLASS_NAME(FanWallHostPage, ViewController)
  static constexpr double kItemHeight = 160;

  static std::shared_ptr<FanWallHostPage> create(const std::string& itemId, int tabId) {
    auto page = std::make_shared<FanWallHostPage>();
    page->itemId = itemId;
    page->tabId = tabId;
    return page;
  }

  void loadView() override {
    auto root = std::make_shared<platform::View>(platform::Device::screenBounds());
    root->backgroundColor = platform::Color::rgba(0.2, 0.2, 0.25);
    setView(root);
  }

  void viewDidLoad() override {
    wall = std::make_shared<zv::FanWallViewController>();
    wall->layoutName = zv::FanWallViewController::kPhoneInterfaceFile;
    wall->youtubeId = itemId;
    wall->tab_id = tabId;
    wall->commingFromYouTube = true;
    wall->parentView = sharedAs<platform::ViewController>();
    view()->addSubview(wall->view());
    descreseHeightOfFanWall();
    std::weak_ptr<zv::FanWallViewController> target = wall;
    auto add = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, nullptr);
    add->action = [target] {
      if (auto w = target.lock()) w->addComment();
    };
    navigationItem()->rightBarButtonItem = add;
  }

  void increaseHeightOfFanWall() override {
    calls.push_back("increase");
    wall->view()->setFrame(view()->bounds());
  }
  void descreseHeightOfFanWall() override {
    calls.push_back("descrese");
    platform::Rect all = view()->bounds();
    wall->view()->setFrame(platform::Rect(0, kItemHeight, all.width(), all.height() - kItemHeight));
  }

  std::string itemId;
  int tabId = 0;
  std::shared_ptr<zv::FanWallViewController> wall;
  std::vector<std::string> calls;
};

}  // namespace zvtest
