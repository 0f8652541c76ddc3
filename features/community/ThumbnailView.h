// A framed cell of the wall's photo grid: the frame picture fills it; the
// grid puts the photo inside.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zv {

class ThumbnailView : public platform::View {
 public:
  ZV_CLASS_NAME(ThumbnailView, View)
  explicit ThumbnailView(platform::Rect frame);

  std::shared_ptr<platform::ImageView> frameView;
};

}  // namespace zv
