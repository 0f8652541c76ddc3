/*
 * Sizes the wheel by its style and keeps its animating flag and visibility in step.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle s) : style(s) {
  double side = s == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
  setFrame(Rect(0, 0, side, side));
  if (s == ActivityIndicatorViewStyle::Gray) color = Color::gray();
  hidden = hidesWhenStopped;
  userInteractionEnabled = false;
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  hidden = false;
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  // With hidesWhenStopped off, a stopped wheel keeps the visibility it had.
  if (hidesWhenStopped) hidden = true;
}

}  // namespace platform
