/*
 * Offers a screen's content through a button sheet and carries the chosen route to its end. Mail
 * and SMS put up a composer whose delegate callback dismisses it again; Facebook goes to a hook.
 * Twitter may need two passes: the first puts up a sign-in screen, whose success starts the same
 * method again to send the text. Work in progress shows in the hidden back button, the activity
 * indicator and the roller notifications, so a route that sets one of these has to undo it on
 * success, failure and cancel alike.
 */
#include "framework/screens/AMDetailSharingViewController.h"

#include "framework/content/StringsBundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"

namespace zv {
namespace {

// The values are positions in the titles list of shareContent, so the two must change together.
// With SMS in the list Cancel has index 4; without it Cancel moves up to 3, the value of kSMS.
enum ShareButton { kEmail = 0, kFacebook = 1, kTwitter = 2, kSMS = 3 };

}  // namespace

void AMDetailSharingViewController::shareContent() {
  std::vector<std::string> titles = {"Share by Email", "Share on Facebook", "Share on Twitter"};
  if (platform::Device::canSendText()) titles.push_back("Share by SMS");
  actionSheet =
      std::make_shared<platform::ActionSheet>("", sharedAs<platform::ActionSheetDelegate>(), "Cancel", "", titles);
  if (platform::Device::isPad()) {
    platform::Rect frame = view()->frame();
    // The sheet points at a 50 by 30 area in the lower right corner: a 768 by 1004 frame at the
    // origin gives x 718 and y 974.
    actionSheet->showFromRect(platform::Rect(frame.maxX() - 50, frame.maxY() - 30, 50, 30), view(), true);
  } else {
    auto parent = parentViewController();
    actionSheet->showInView(parent ? parent->view() : view());
  }
}

void AMDetailSharingViewController::didDismissWithButtonIndex(platform::ActionSheet&, int buttonIndex) {
  if (logMessages) platform::logInfo("Dismissed with " + std::to_string(buttonIndex));
  switch (buttonIndex) {
    case kEmail:
      shareEmail();
      break;
    case kFacebook:
      connectToFacebook();
      break;
    case kTwitter:
      shareTwitter();
      break;
    case kSMS:
      // Where the device sends no texts, index 3 is Cancel, and this check keeps it from starting
      // a text message.
      if (platform::Device::canSendText()) shareSMS();
      break;
    default:
      break;
  }
}

void AMDetailSharingViewController::willRotateToInterfaceOrientation(platform::InterfaceOrientation, double) {
  // Index 4 matches no case in didDismissWithButtonIndex: it is Cancel on a sheet with SMS and
  // lies past the last button on one without.
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(4, false);
}

void AMDetailSharingViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller) {
  platform::ViewController::presentModalViewController(controller, true);
}

void AMDetailSharingViewController::dismissModalViewController() {
  // A screen inside a container presents through the outermost container,
  // which therefore holds what it presented.
  platform::ViewController* host = this;
  while (host->parentPointer()) host = host->parentPointer();
  host->dismissModalViewController(true);
}

void AMDetailSharingViewController::shareEmail() {
  // Asked before the roller is hidden, because without a composer no callback would come to show
  // it again.
  if (!platform::MailComposeViewController::canSendMail()) {
    AMSharing::showMailNotSetUpAlert();
    return;
  }
  platform::NotificationCenter::defaultCenter().post(kHideRollerView, this);
  auto composer = std::make_shared<platform::MailComposeViewController>();
  composer->setMailComposeDelegate(sharedAs<platform::MailComposeViewControllerDelegate>());
  composer->setSubject(formatEmailSubject());
  composer->setMessageBody(formatEmailBody(), true);
  presentModalViewController(composer);
}

void AMDetailSharingViewController::mailComposeController(platform::MailComposeViewController&,
                                                          platform::MailComposeResult result,
                                                          const std::optional<platform::Error>&) {
  if (result == platform::MailComposeResult::Failed) {
    std::make_shared<platform::AlertView>(localizedString("Email"), localizedString("Sending failed"), nullptr,
                                          localizedString("Dismiss"))
        ->show();
  }
  // Reached for every result, so the roller that shareEmail hid comes back after a failure or a
  // cancel too.
  platform::NotificationCenter::defaultCenter().post(kShowRollerView, this);
  dismissModalViewController();
}

void AMDetailSharingViewController::shareSMS() {
  // A caller can get here without the sheet, so the device is asked again, and before the
  // indicator starts: with no composer, nothing would stop it.
  if (!platform::MessageComposeViewController::canSendText()) return;
  if (activityIndicator) activityIndicator->startAnimating();
  auto composer = std::make_shared<platform::MessageComposeViewController>();
  composer->setBody(formatTwitterUpdate());
  composer->setMessageComposeDelegate(sharedAs<platform::MessageComposeViewControllerDelegate>());
  presentModalViewController(composer);
}

void AMDetailSharingViewController::messageComposeViewController(platform::MessageComposeViewController&,
                                                                 platform::MessageComposeResult result) {
  if (result == platform::MessageComposeResult::Cancelled) platform::logInfo("Cancelled");
  if (result == platform::MessageComposeResult::Failed) {
    std::make_shared<platform::AlertView>(localizedString("MyApp"), localizedString("Unknown Error"), nullptr,
                                          localizedString("OK"))
        ->show();
  }
  dismissModalViewController();
  if (activityIndicator) activityIndicator->stopAnimating();
}

void AMDetailSharingViewController::connectToTwitter() {
  twitterEngine = TwitterClient::create(sharedAs<TwitterClientDelegate>());
  // OAuth signs the token request with both values, so they have to be in place before it is made.
  twitterEngine->consumerKey = twitterOAuthConsumerKey;
  twitterEngine->consumerSecret = twitterOAuthConsumerSecret;
  twitterEngine->requestRequestToken();
}

void AMDetailSharingViewController::shareTwitter() {
  // The client is kept between shares, so a try after a cancelled sign-in uses the same one.
  if (!twitterEngine) connectToTwitter();
  postingStarted("");
  // A login controller means that a sign-in is still needed; authenticatedWithUsername then calls
  // this method again. Null means the sign-in is there and the text can go out now.
  if (auto screen = twitterEngine->loginController()) {
    platform::NotificationCenter::defaultCenter().post(kHideRollerView, this);
    presentModalViewController(screen);
  } else {
    twitterEngine->sendUpdate(formatTwitterUpdate());
  }
}

void AMDetailSharingViewController::twitterLogout() {
  if (twitterEngine) twitterEngine->clearAccessToken();
}

void AMDetailSharingViewController::postingStarted(const std::string&) {
  navigationItem()->hidesBackButton = true;
  if (activityIndicator) activityIndicator->startAnimating();
  if (isViewLoaded()) view()->setNeedsDisplay();
}

void AMDetailSharingViewController::postingEnded(const std::string&) {
  navigationItem()->hidesBackButton = false;
  // Posted even when no sign-in screen hid the roller, so a first share that signs in produces one
  // hide and two shows.
  platform::NotificationCenter::defaultCenter().post(kShowRollerView);
  if (activityIndicator) activityIndicator->stopAnimating();
  if (isViewLoaded()) view()->setNeedsDisplay();
}

// The user name is ignored in both directions: one sign-in is kept for all screens, so a second
// screen can post without asking.
void AMDetailSharingViewController::storeCachedTwitterOAuthData(const std::string& data, const std::string&) {
  AMSharing::storeTwitterAuthData(data);
}

std::optional<std::string> AMDetailSharingViewController::cachedTwitterOAuthDataForUsername(const std::string&) {
  return AMSharing::twitterAuthData();
}

void AMDetailSharingViewController::authenticatedWithUsername(TwitterClient&, const std::string&) {
  platform::NotificationCenter::defaultCenter().post(kShowRollerView, this);
  // The second pass repeats postingStarted, which only sets the same busy state again.
  shareTwitter();
}

// Common end of a failed and a cancelled sign-in. It shows no alert and clears the busy state that
// shareTwitter set before it put up the login screen.
void AMDetailSharingViewController::signInEnded() {
  platform::NotificationCenter::defaultCenter().post(kShowRollerView, this);
  postingEnded("");
}

void AMDetailSharingViewController::authenticationFailed(TwitterClient&) { signInEnded(); }

void AMDetailSharingViewController::authenticationCanceled(TwitterClient&) { signInEnded(); }

void AMDetailSharingViewController::requestSucceeded(TwitterClient&, const std::string&) {
  AMSharing::showTwitterPostedAlert();
  postingEnded("");
}

void AMDetailSharingViewController::requestFailed(TwitterClient&, const std::string&, const platform::Error&) {
  AMSharing::showTwitterFailedAlert();
  postingEnded("");
}

}  // namespace zv
