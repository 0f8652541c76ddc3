/*
 * Shows the pictures of wall posts as a scrolling grid and opens a photo viewer on the one tapped.
 * loadContents stores the posts in list and makes one thumbnail for each. A thumbnail's index
 * serves as its tag, as the argument of its tap and as the viewer's page, so list and grid must
 * change together. The finished viewer is handed to the delegate to be shown; without a delegate a
 * tap opens nothing.
 */
#include "features/community/FWPhotosVC.h"

#include <cmath>

#include "features/community/ThumbnailView.h"
#include "features/media/PhotoViewController.h"
#include "framework/images/AsyncImageView.h"
#include "platform/services/system/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

FWPhotosVC::FWPhotosVC() { layoutName = kInterfaceFile; }

FWPhotosVC::~FWPhotosVC() {
  list.clear();
  delegate.reset();
}

void FWPhotosVC::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder& owner) {
    platform::Size size = wallChildViewSize();
    auto view = std::make_shared<platform::View>(Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::clear();
    if (auto* grid = dynamic_cast<FWPhotosVC*>(&owner)) {
      // Added while the view is built, so the scroll view that viewDidLoad adds later lies in
      // front of it.
      grid->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, size.width, size.height));
      grid->backgroundImageView->contentMode = platform::ContentMode::ScaleToFill;
      grid->backgroundImageView->autoresizingMask =
          platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
      view->addSubview(grid->backgroundImageView);
    }
    return view;
  });
}

platform::Size FWPhotosVC::cellSize() {
  return platform::Device::isPad() ? platform::Size{192, 192} : platform::Size{106.66, 108};
}

void FWPhotosVC::viewDidLoad() {
  ViewController::viewDidLoad();
  Rect bounds = view()->bounds();
  scrollview = std::make_shared<platform::ScrollView>(Rect(0, 0, bounds.width(), bounds.height()));
  scrollview->bounces = true;
  scrollview->showsVerticalScrollIndicator = true;
  scrollview->showsHorizontalScrollIndicator = false;
  scrollview->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  // A provisional size; loadContents replaces it with the height of the real rows.
  scrollview->contentSize = platform::Size{320, 500};
  scrollview->backgroundColor = platform::Color::clear();
  view()->addSubview(scrollview);
}

bool FWPhotosVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void FWPhotosVC::showBackground(const std::shared_ptr<platform::Image>& picture) {
  // Asking for the view loads it, which creates the image view. Without this a picture set early
  // would be dropped.
  if (!isViewLoaded()) view();
  if (backgroundImageView) backgroundImageView->image = picture;
}

std::string FWPhotosVC::thumbnailAddress(const Value& post) {
  // The size is appended as a query of its own, so the stored address must not already contain
  // one.
  return platform::stringValue(post, "uploadedImage") +
         (platform::Device::isPad() ? "?width=200&height=200" : "?width=100&height=100");
}

void FWPhotosVC::loadContents(const std::vector<Value>& posts) {
  if (!isViewLoaded()) view();
  // Runs over a copy, since removing a child changes the list of subviews being walked.
  for (const auto& child : std::vector<std::shared_ptr<platform::View>>(scrollview->subviews()))
    child->removeFromSuperview();
  list = posts;
  const platform::Size cell = cellSize();
  const double width = view()->bounds().width();
  double x = 0, y = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // With a width of 320 and cells of 106.66, x goes 0, 106, 212, and the third cell ends at
    // 318.66. The fourth would need 318 + 106.66 = 424.66, so it starts a new row at y = 108.
    if (x + cell.width <= width) {
      addThumbnailImagesButton(Rect(x, y, cell.width, cell.height), static_cast<int>(i));
      x = std::floor(x + cell.width);
    } else {
      y = std::floor(y + cell.height);
      addThumbnailImagesButton(Rect(0, y, cell.width, cell.height), static_cast<int>(i));
      x = std::floor(cell.width);
    }
  }
  // y is the top of the last row, so one more cell height reaches its end. Seven posts three to a
  // row give 216 + 108 = 324; an empty list still gives one cell height.
  scrollview->contentSize = platform::Size{width, y + cell.height};
}

void FWPhotosVC::addThumbnailImagesButton(Rect frame, int index) {
  auto thumbnail = std::make_shared<ThumbnailView>(frame);
  thumbnail->tag = index;
  auto photo = std::make_shared<AsyncImageView>(Rect(2, 2, frame.width() - 4, frame.height() - 4));
  photo->myImageView->tag = index;
  photo->accessibilityLabel = "Photo " + std::to_string(index + 1);
  // The recognizer hangs on a view below this screen's own, so a strong reference would keep the
  // screen alive.
  std::weak_ptr<FWPhotosVC> weak = sharedAs<FWPhotosVC>();
  auto tap = std::make_shared<platform::TapGestureRecognizer>([weak, index](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->photoSliderGesture(index);
  });
  photo->addGestureRecognizer(tap);
  thumbnail->addSubview(photo);
  scrollview->addSubview(thumbnail);
  photo->loadImageFromURL(thumbnailAddress(list[static_cast<std::size_t>(index)]));
}

void FWPhotosVC::photoSliderGesture(int index) {
  // Drops an index that list no longer covers.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
  Value images = Value::array();
  // The whole list goes in, not just the tapped post, and in the same order, so the index is also
  // the right page.
  for (const auto& post : list)
    images.push_back(Value{{"url_small", thumbnailAddress(post)},
                           {"url_big", platform::stringValue(post, "uploadedImage")},
                           {"info", platform::stringValue(post, "comment")}});
  auto viewer = std::make_shared<PhotoViewController>();
  viewer->loadFromThirdPartyAPI = true;
  viewer->setImgData(images);
  // Asking for the view loads it after the pictures are set and before a page is chosen.
  viewer->view();
  viewer->setPage(static_cast<std::size_t>(index));
  if (auto manager = delegate.lock()) manager->moveToNextViewController(viewer);
}

}  // namespace zv
