#include "features/community/MapVC.h"

#include "platform/ui/LayoutRegistry.h"

namespace zv {

MapVC::MapVC() { layoutName = kInterfaceFile; }

void MapVC::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder&) {
    platform::Size size = wallChildViewSize();
    auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::clear();
    return view;
  });
}

void MapVC::setMapData(const std::vector<platform::Value>& list) { posts = list; }

}  // namespace zv
