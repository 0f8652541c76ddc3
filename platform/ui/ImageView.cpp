#include "platform/ui/ImageView.h"

namespace platform {

ImageView::ImageView() { userInteractionEnabled = false; }
ImageView::ImageView(Rect frame) : View(frame) { userInteractionEnabled = false; }
ImageView::ImageView(std::shared_ptr<Image> img) : image(std::move(img)) { userInteractionEnabled = false; }

std::shared_ptr<Image> ImageView::currentImage() const {
  if (highlighted && highlightedImage) return highlightedImage;
  return image;
}

std::string ImageView::dumpDetails() const { return currentImage() ? "image" : ""; }

}  // namespace platform
