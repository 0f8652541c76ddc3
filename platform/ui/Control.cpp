/*
 * Keeps closures with the event bits they listen for and runs the matching ones when an event is
 * sent. A tap passes from userTap through handleTap to two sends, and answered_ records whether
 * any closure ran.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform {

int Control::addTarget(ControlEvent events, std::function<void()> action) {
  int id = nextId_++;
  actions_.push_back({id, static_cast<unsigned>(events), std::move(action)});
  return id;
}

void Control::removeTarget(int id) {
  std::erase_if(actions_, [id](const Action& a) { return a.id == id; });
}

void Control::removeAllTargets() { actions_.clear(); }

void Control::sendActionsForControlEvents(ControlEvent events) {
  auto keep = shared_from_this();
  // An action may remove targets or release the control's owner.
  auto actions = actions_;
  // The loop walks the copy, so an action removed by an earlier one still runs this time.
  for (auto& a : actions) {
    if (!(a.events & static_cast<unsigned>(events)) || !a.fn) continue;
    answered_ = true;
    a.fn();
  }
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  // Flags combine: highlighted and selected together give 1 | 4 = 5.
  if (highlighted) s |= ControlStateHighlighted;
  if (!enabled) s |= ControlStateDisabled;
  if (selected) s |= ControlStateSelected;
  return s;
}

bool Control::userTap(Point point) {
  auto keep = shared_from_this();
  answered_ = false;
  handleTap(point);
  return answered_;
}

void Control::handleTap(Point) {
  if (!enabled) return;
  sendActionsForControlEvents(ControlEvent::TouchDown);
  sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

}  // namespace platform
