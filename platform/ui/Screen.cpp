/*
 * Holds the process-wide screen, taking its size from the idiom and its application frame from the
 * status bar.
 */
#include "platform/ui/Screen.h"

namespace platform {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

void Screen::setIdiom(UserInterfaceIdiom idiom) {
  idiom_ = idiom;
  bounds_ = idiom == UserInterfaceIdiom::Pad ? Rect(0, 0, 768, 1024) : Rect(0, 0, 320, 480);
}

Rect Screen::applicationFrame() const {
  if (statusBarHidden) return bounds_;
  // A phone's 320 x 480 becomes 320 x 460 starting at y 20.
  return Rect(bounds_.x(), bounds_.y() + kStatusBarHeight, bounds_.width(), bounds_.height() - kStatusBarHeight);
}

void Screen::reset() {
  setIdiom(UserInterfaceIdiom::Phone);
  scale = 1;
  statusBarHidden = false;
}

}  // namespace platform
