/*
 * Keeps a process-wide set of the live image views, so that one call can swap decoded pictures for
 * copies holding only their bytes in the views that have no window. The constructors add a view to
 * the set and the destructor removes it, both under one mutex. Callbacks registered for other
 * holders run after the views.
 */
#include "platform/ui/ImageView.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/ui/Image.h"

namespace platform {
namespace {

std::mutex liveMutex;
std::unordered_set<ImageView*>& liveImageViews() {
  static auto* views = new std::unordered_set<ImageView*>;  // never destroyed: views may outlive statics
  return *views;
}

void addLive(ImageView* view) {
  std::lock_guard lock(liveMutex);
  liveImageViews().insert(view);
}

std::vector<std::function<void()>>& otherHolders() {
  static auto* holders = new std::vector<std::function<void()>>;
  return *holders;
}

// A picture that cannot be decoded again gives no copy and stays as it is. Only this pointer is
// swapped: the pixels live on while another owner shares the old picture.
void letGo(std::shared_ptr<Image>& image) {
  if (image && image->holdsPixels())
    if (auto bytesOnly = image->withPixelsLetGo()) image = std::move(bytesOnly);
}

}  // namespace

ImageView::ImageView() {
  userInteractionEnabled = false;
  addLive(this);
}
ImageView::ImageView(Rect frame) : View(frame) {
  userInteractionEnabled = false;
  addLive(this);
}
// As on the platform, a view made for an image takes the image's size.
ImageView::ImageView(std::shared_ptr<Image> img) : image(std::move(img)) {
  userInteractionEnabled = false;
  if (image) setFrame(Rect(0, 0, image->size().width, image->size().height));
  addLive(this);
}

ImageView::~ImageView() {
  std::lock_guard lock(liveMutex);
  liveImageViews().erase(this);
}

void ImageView::letPixelsGoOutOfWindows() {
  std::vector<ImageView*> views;
  {
    // Only the copy is made under the lock: the mutex is not recursive, and a holder run below may
    // create or destroy an image view.
    std::lock_guard lock(liveMutex);
    views.assign(liveImageViews().begin(), liveImageViews().end());
  }
  for (ImageView* view : views) {
    if (view->window()) continue;
    letGo(view->image);
    letGo(view->highlightedImage);
    for (auto& frame : view->animationImages) letGo(frame);
  }
  for (const auto& holder : otherHolders()) holder();
}

void ImageView::alsoLetPixelsGo(std::function<void()> letGo) {
  if (letGo) otherHolders().push_back(std::move(letGo));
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
