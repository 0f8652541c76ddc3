// The list base most list tabs stand on, in either layout: section headers
// in the settings' colours, a tell-a-friend sheet (e-mail, Facebook,
// Twitter) served by the screen's own AMSharing helper, modal screens routed
// through the grid container when one is active, and the child-view hooks
// the container calls. The screen owns its helper and is its delegate.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/AMMasterViewController.h"
#include "framework/social/AMSharing.h"
#include "framework/screens/ChildViewHooks.h"
#include "framework/screens/ViewControllerExtension.h"
#include "platform/ui/ActionSheet.h"

namespace zv {

class ParentTableViewController : public AMMasterViewController,
                                  public AMSharingDelegate,
                                  public platform::ActionSheetDelegate,
                                  public ViewControllerExtension,
                                  public ChildViewHooks {
 public:
  ZV_CLASS_NAME(ParentTableViewController, AMMasterViewController)
  using AMMasterViewController::AMMasterViewController;
  ~ParentTableViewController() override;

  // Made afresh by each viewDidLoad, before the list loads.
  std::shared_ptr<AMSharing> sharing;

  // A fresh sharing helper with the build's Twitter key and secret, the
  // build's Facebook application id as user defaults "FacebookAPPID"
  // (replacing any other), then the list base's step, which loads.
  void viewDidLoad() override;

  // 22 points for a section titled other than "" and "Default section"; else 0.
  std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
  // A 22-point bar in SectionBarColor with the title in SectionBarTextColor;
  // without SectionBarColor the table's standard header shows the title.
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int section) override;

  // Gives target a 200 x 44 title label in the colours of this screen's own
  // title label; the two colour arguments are not used.
  void setTitleTextColor(platform::ViewController& target, std::optional<platform::Color> textColor = std::nullopt,
                         std::optional<platform::Color> shadowColor = std::nullopt);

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
  void dismissModalViewController(bool animated);
  void dismissModalViewController() override { dismissModalViewController(true); }

  // Runs the screen's own viewDidUnload.
  void childViewDidUnload() override { viewDidUnload(); }

 protected:
  // The titles the given table shows; nullptr while it shows the message row.
  const std::vector<std::string>* sectionTitles(const platform::TableView& tableView) const;
};

}  // namespace zv
