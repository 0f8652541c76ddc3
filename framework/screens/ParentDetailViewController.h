// The detail base of the coupon, community, shop and booking screens, in
// either layout: a tell-a-friend sheet (e-mail, Facebook, Twitter) served by
// the screen's own AMSharing helper, modal screens routed through the grid
// container when one is active, and the child-view hooks the container
// calls. The screen owns its helper and is its delegate.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "framework/social/AMSharing.h"
#include "framework/screens/ChildViewHooks.h"
#include "framework/screens/ViewControllerExtension.h"
#include "platform/ui/ActionSheet.h"

namespace zv {

class ParentDetailViewController : public AMDetailViewController,
                                   public AMSharingDelegate,
                                   public platform::ActionSheetDelegate,
                                   public ViewControllerExtension,
                                   public ChildViewHooks {
 public:
  ZV_CLASS_NAME(ParentDetailViewController, AMDetailViewController)
  using AMDetailViewController::AMDetailViewController;
  ~ParentDetailViewController() override;

  // Made afresh by each viewDidLoad, after the detail base's step.
  std::shared_ptr<AMSharing> sharing;

  // The detail base's step (which loads), then a fresh sharing helper with
  // the build's Twitter key and secret, and the build's Facebook
  // application id as user defaults "FacebookAPPID" (replacing any other).
  void viewDidLoad() override;
  // Upright portrait only.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The tell-a-friend button's action.
  virtual void btnTellFriend();
  // 0 e-mail, 1 Facebook (the app itself), 2 Twitter; anything else nothing.
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  std::string formatTwitterUpdate() override;
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;

  // Animated; through the grid container when one is active.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) override;
  // The flag is not used: always animated.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller, bool animated);
  // Passes the flag on, to the container or the platform.
  void dismissModalViewController(bool animated);
  void dismissModalViewController() override { dismissModalViewController(true); }
};

}  // namespace zv
