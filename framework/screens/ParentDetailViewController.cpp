/*
 * Gives a detail screen its sharing helper at view load and ties the tell-a-friend sheet to it:
 * the button shows the sheet with the screen as delegate, the sheet reports a button index, and
 * TellAFriend acts on it with the helper. The texts come from TellAFriend as well.
 */
#include "framework/screens/ParentDetailViewController.h"

#include "framework/shell/ContainerModalRouting.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TellAFriend.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

// Another holder of the shared helper may keep it past the screen, so its link back is cut here.
ParentDetailViewController::~ParentDetailViewController() {
  if (sharing) sharing->delegate.reset();
}

void ParentDetailViewController::viewDidLoad() {
  // Content filled in during this step finds no helper on a first load, so it must not rely on
  // sharing.
  AMDetailViewController::viewDidLoad();
  // A repeated load replaces the helper; the old one must stop reporting here first.
  if (sharing) sharing->delegate.reset();
  sharing = std::make_shared<AMSharing>();
  sharing->delegate = sharedAs<AMSharingDelegate>();
  const auto& social = SocialSettings::shared();
  sharing->twitterOAuthConsumerKey = social.twitterConsumerKey;
  sharing->twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
}

bool ParentDetailViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void ParentDetailViewController::btnTellFriend() {
  TellAFriend::showSheet(*this, sharedAs<platform::ActionSheetDelegate>());
}

void ParentDetailViewController::didDismissWithButtonIndex(platform::ActionSheet&, int buttonIndex) {
  // The helper pointer is null until the view has loaded.
  TellAFriend::act(buttonIndex, sharing.get(), [this] { postToFacebook(nullptr); });
}

std::string ParentDetailViewController::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }
std::string ParentDetailViewController::formatEmailSubject() { return TellAFriend::emailSubject(); }
std::string ParentDetailViewController::formatEmailBody() { return TellAFriend::emailBody(); }

void ParentDetailViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller) {
  ContainerModalRouting::present(*this, controller);
}

void ParentDetailViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller, bool) {
  ContainerModalRouting::present(*this, controller);
}

void ParentDetailViewController::dismissModalViewController(bool animated) {
  ContainerModalRouting::dismiss(*this, animated);
}

}  // namespace zv
