// A plain screen with no feed (the notepad screens, the comment composer)
// that lives in either layout: modal screens go through the grid container
// when one is active, and the container's appearance hooks reach it.
#pragma once
#include <memory>

#include "framework/screens/ChildViewHooks.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ParentViewController : public platform::ViewController, public ChildViewHooks {
 public:
  ZV_CLASS_NAME(ParentViewController, ViewController)
  using platform::ViewController::ViewController;

  // Animated; through the grid container when one is active.
  virtual void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller);
  // The flag is not used: always animated.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller, bool animated);
  // Always animated, whatever the flag.
  void dismissModalViewController(bool animated);
  virtual void dismissModalViewController();
};

}  // namespace zv
