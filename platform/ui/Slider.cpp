/*
 * Turns a tap's position into a value: handleTap maps x onto the range, userSetValue checks
 * enabled and sends the action, and setValue clamps and stores.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

namespace platform {

Slider::Slider() : Slider(Rect(0, 0, 118, 23)) {}
Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(double v, bool) {
  // std::clamp needs its bounds in order, so a minimum above the maximum is sorted first.
  double lo = std::min(minimumValue, maximumValue), hi = std::max(minimumValue, maximumValue);
  value_ = std::clamp(v, lo, hi);
}

void Slider::userSetValue(double v) {
  if (!enabled) return;
  setValue(v);
  noteTapAnswered();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::handleTap(Point p) {
  double w = bounds().width();
  if (w <= 0) return;
  // With a range of 10 to 20, the middle of the track gives 15.
  userSetValue(minimumValue + (maximumValue - minimumValue) * std::clamp(p.x / w, 0.0, 1.0));
}

std::string Slider::dumpDetails() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "value %g", value_);
  return buf;
}

}  // namespace platform
