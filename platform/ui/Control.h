// The base of every control: enabled/selected/highlighted state and
// target-action per control event. Callers register closures that capture
// a weak_ptr to their owner, so a closed screen is never called.
#pragma once
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum class ControlEvent : unsigned {
  TouchDown = 1 << 0,
  TouchDownRepeat = 1 << 1,
  TouchDragInside = 1 << 2,
  TouchDragOutside = 1 << 3,
  TouchUpInside = 1 << 6,
  TouchUpOutside = 1 << 7,
  TouchCancel = 1 << 8,
  ValueChanged = 1 << 12,
  EditingDidBegin = 1 << 16,
  EditingChanged = 1 << 17,
  EditingDidEnd = 1 << 18,
  EditingDidEndOnExit = 1 << 19,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
 public:
  ZV_CLASS_NAME(Control, View)
  using View::View;

  // Returns an id for removeTarget. events may combine several with |.
  int addTarget(ControlEvent events, std::function<void()> action);
  void removeTarget(int id);
  void removeAllTargets();
  // Runs, in the order added, every action registered for one of these events.
  void sendActionsForControlEvents(ControlEvent events);
  std::size_t targetCount() const { return actions_.size(); }

  unsigned state() const;

  // A finger down and up at point (this control's coordinates). The base
  // sends TouchDown then TouchUpInside; disabled controls ignore it.
  virtual void handleTap(Point point);
  // A person's tap: handleTap, then whether anything answered it (an action
  // ran, or the control changed by itself, as a switch flips). A button
  // nobody listens to answers nothing, and the driver says so.
  bool userTap(Point point);

  bool enabled = true;
  bool selected = false;
  bool highlighted = false;
  ControlContentHorizontalAlignment contentHorizontalAlignment = ControlContentHorizontalAlignment::Center;
  ControlContentVerticalAlignment contentVerticalAlignment = ControlContentVerticalAlignment::Center;

 protected:
  // The control answered the touch under way without sending an action.
  void noteTapAnswered() { answered_ = true; }

 private:
  struct Action {
    int id;
    unsigned events;
    std::function<void()> fn;
  };
  std::vector<Action> actions_;
  int nextId_ = 1;
  bool answered_ = false;
};

}  // namespace platform
