/*
 * Passes a finished shake on as a notification, so the window needs no knowledge of who reloads.
 */
#include "app/MotionWindow.h"

#include "platform/foundation/NotificationCenter.h"

namespace zv {

void MotionWindow::motionEnded(platform::MotionEvent event) {
  if (event != platform::MotionEvent::Shake) return;
  platform::NotificationCenter::defaultCenter().post(kDeviceShaken, this);
}

}  // namespace zv
