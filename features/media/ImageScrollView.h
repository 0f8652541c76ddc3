// One page of the photo viewer: a zooming scroll view holding the photo in a
// remote image view, centred while it is smaller than the page. The viewer
// reuses pages as they scroll out of sight.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class ImageScrollView : public platform::ScrollView,
                        public platform::ScrollViewDelegate,
                        public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(ImageScrollView, ScrollView)
  explicit ImageScrollView(platform::Rect frame);
  // A page is its own scroll delegate, which needs a shared owner.
  static std::shared_ptr<ImageScrollView> make(platform::Rect frame);

  // The page number shown.
  std::size_t index = 0;
  std::shared_ptr<AsyncImageView> imageView;

  // Drops the previous photo, loads url (may be empty: nothing loads) in a
  // view of size, and fits it to the page.
  void displayImageWithURL(const std::string& url, platform::Size size);
  // The zoom for a photo of size: the whole photo fits the page, at most
  // 2 / the screen's scale.
  void configureForImageSize(platform::Size size);

  void layoutSubviews() override;
  std::shared_ptr<platform::View> viewForZoomingInScrollView(platform::ScrollView&) override { return imageView; }
  void finishedLoadingAnImage(AsyncImageView&) override {}
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}
};

}  // namespace zv
