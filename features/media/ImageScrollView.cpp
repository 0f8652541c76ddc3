/*
 * Shows one photo that can be zoomed and keeps it centred in its page. displayImageWithURL swaps
 * the photo and sets the zoom limits, and layoutSubviews then places the image view from the
 * current zoom.
 */
#include "features/media/ImageScrollView.h"

#include <algorithm>

#include "platform/ui/Screen.h"

namespace zv {

ImageScrollView::ImageScrollView(platform::Rect frame) : platform::ScrollView(frame) {
  showsVerticalScrollIndicator = false;
  showsHorizontalScrollIndicator = false;
  bounces = true;
}

std::shared_ptr<ImageScrollView> ImageScrollView::make(platform::Rect frame) {
  auto page = std::make_shared<ImageScrollView>(frame);
  // The constructor cannot do this, as no shared_ptr owns the page yet; this pointer shares the
  // page's own count.
  page->setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(page, page.get()));
  return page;
}

void ImageScrollView::displayImageWithURL(const std::string& url, platform::Size size) {
  if (imageView) {
    // Cut off first, so a late load of the old photo does not report to a page that shows another.
    imageView->delegate.reset();
    imageView->removeFromSuperview();
    imageView.reset();
  }
  setZoomScale(1.0);
  minimumZoomScale = 1;
  maximumZoomScale = 1;
  imageView = std::make_shared<AsyncImageView>(platform::Rect(0, 0, size.width, size.height));
  imageView->backgroundColor = platform::Color::black();
  if (imageView->myImageView) {
    imageView->myImageView->backgroundColor = platform::Color::black();
    imageView->myImageView->contentMode = platform::ContentMode::ScaleAspectFit;
  }
  imageView->delegate = std::shared_ptr<AsyncImageViewDelegate>(sharedAs<ImageScrollView>(), this);
  addSubview(imageView);
  imageView->loadImageFromURL(url);
  configureForImageSize(size);
}

void ImageScrollView::configureForImageSize(platform::Size size) {
  contentSize = size;
  platform::Rect page = bounds();
  double scale = platform::Screen::main().scale > 0 ? platform::Screen::main().scale : 1;
  maximumZoomScale = 2.0 / scale;
  double fit = (size.width > 0 && size.height > 0)
                   ? std::min(page.width() / size.width, page.height() / size.height)
                   : 1.0;
  // On a screen of scale 2 the upper limit is 1. A 640 x 960 photo on a 310 x 367 page starts at
  // about 0.38, while a 100 x 100 one, whose fit is 3.1, is held at 1.
  minimumZoomScale = std::min(fit, maximumZoomScale);
  setZoomScale(minimumZoomScale);
  setNeedsLayout();
}

void ImageScrollView::layoutSubviews() {
  platform::ScrollView::layoutSubviews();
  if (!imageView) return;
  platform::Rect page = bounds();
  platform::Rect f = imageView->frame();
  double s = zoomScale();
  // A width of 640 at zoom 0.5 shows as 320; on a page of 400, x is 40 and the frame starts at 40
  // - 160 = -120, centred on 200.
  double shownWidth = f.width() * s, shownHeight = f.height() * s;
  double x = shownWidth < page.width() ? (page.width() - shownWidth) / 2 : 0;
  double y = shownHeight < page.height() ? (page.height() - shownHeight) / 2 : 0;
  // The frame is the unscaled rectangle about the scaled one's centre.
  imageView->setFrame(platform::Rect(x + f.width() * (s - 1) / 2, y + f.height() * (s - 1) / 2, f.width(), f.height()));
}

}  // namespace zv
