// A sharing detail screen (the full share sheet of AMDetailSharingViewController)
// that lives in either layout: modal screens, the composers included, go
// through the grid container when one is active, and the container's
// child-view hooks reach it. The subclass sets the Twitter key and secret.
#pragma once
#include <memory>

#include "framework/screens/AMDetailSharingViewController.h"
#include "framework/screens/ChildViewHooks.h"

namespace zv {

class ParentDetailSharingViewController : public AMDetailSharingViewController, public ChildViewHooks {
 public:
  ZV_CLASS_NAME(ParentDetailSharingViewController, AMDetailSharingViewController)
  using AMDetailSharingViewController::AMDetailSharingViewController;

  // Upright portrait only.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // Animated; through the grid container when one is active.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) override;
  // The flag is not used: always animated.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller, bool animated);
  // Always animated, whatever the flag.
  void dismissModalViewController(bool animated);
  void dismissModalViewController() override;
};

}  // namespace zv
