/*
 * Builds the cell as a clear view with one picture view over its whole area, whose flexible width
 * and height keep it filling the cell after a resize.
 */
#include "features/community/ThumbnailView.h"

#include "features/community/WallPictures.h"

namespace zv {

ThumbnailView::ThumbnailView(platform::Rect frame) : View(frame) {
  backgroundColor = platform::Color::clear();
  frameView = std::make_shared<platform::ImageView>(platform::Rect(0, 0, frame.width(), frame.height()));
  frameView->image = WallPictures::named("frame.png");
  frameView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  addSubview(frameView);
}

}  // namespace zv
