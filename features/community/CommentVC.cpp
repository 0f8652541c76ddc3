#include "features/community/CommentVC.h"

#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

namespace {

std::shared_ptr<platform::View> buildCommentComposer(platform::Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.95);
  return view;
}

}  // namespace

CommentVC::CommentVC() { layoutName = platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile; }

void CommentVC::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder&) { return buildCommentComposer(platform::Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder&) { return buildCommentComposer(platform::Rect(0, 0, 768, 911)); });
}

}  // namespace zv
