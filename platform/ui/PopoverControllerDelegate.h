// Asked before a tap outside closes a popover, and told after.
#pragma once

namespace platform {

class PopoverController;

class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
  virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

}  // namespace platform
