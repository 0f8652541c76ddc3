/*
 * Flips the state on a tap before sending ValueChanged, so handlers read the new value through
 * isOn().
 */
#include "platform/ui/Switch.h"

namespace platform {

Switch::Switch() : Switch(Rect(0, 0, 94, 27)) {}
// Takes only the origin from frame; the size is fixed.
Switch::Switch(Rect frame) : Control(Rect(frame.x(), frame.y(), 94, 27)) {}

void Switch::handleTap(Point) {
  if (!enabled) return;
  on_ = !on_;
  noteTapAnswered();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform
