#include "platform/ui/ImageView.h"

#include "platform/ui/Image.h"

namespace platform {

ImageView::ImageView() { userInteractionEnabled = false; }
ImageView::ImageView(Rect frame) : View(frame) { userInteractionEnabled = false; }
// As on the platform, a view made for an image takes the image's size.
ImageView::ImageView(std::shared_ptr<Image> img) : image(std::move(img)) {
  userInteractionEnabled = false;
  if (image) setFrame(Rect(0, 0, image->size().width, image->size().height));
}

Size ImageView::sizeThatFits(Size size) const {
  auto img = currentImage();
  return img ? img->size() : size;
}

std::shared_ptr<Image> ImageView::currentImage() const {
  if (highlighted && highlightedImage) return highlightedImage;
  return image;
}

std::string ImageView::dumpDetails() const {
  auto img = currentImage();
  return img ? "image " + img->name() : "";
}

}  // namespace platform
