/*
 * Limits touches to the bar and, while it is not hidden, the volume pop-up, whose frame is in the
 * bar's coordinates.
 */
#include "framework/media/LittleMediaPlayerView.h"

namespace zv {

bool LittleMediaPlayerView::pointInside(platform::Point point) const {
  if (!playerBarView) return false;
  if (playerBarView->frame().contains(point)) return true;
  if (volumeBarView && !volumeBarView->hidden) {
    platform::Point inBar = playerBarView->convertPointFromSuperview(point);
    return volumeBarView->frame().contains(inBar);
  }
  return false;
}

}  // namespace zv
