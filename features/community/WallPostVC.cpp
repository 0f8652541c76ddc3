#include "features/community/WallPostVC.h"

#include "platform/ui/LayoutRegistry.h"

namespace zv {

WallPostVC::WallPostVC() { layoutName = kInterfaceFile; }

void WallPostVC::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder&) {
    platform::Size size = wallChildViewSize();
    auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::clear();
    return view;
  });
}

void WallPostVC::setWallPostData(const std::vector<platform::Value>& list) { posts = list; }

}  // namespace zv
