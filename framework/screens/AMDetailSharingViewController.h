// A detail screen that shares its content: the share sheet (e-mail,
// Facebook, Twitter and, where the device sends texts, SMS), the mail and
// SMS composers, and Twitter posting with sign-in. A subclass supplies the
// three texts, sets the consumer key and secret, and handles the Facebook
// button (shareFacebook, or its own didDismissWithButtonIndex calling
// postToFacebook with detailData).
#pragma once
#include <memory>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "framework/social/AMSharing.h"
#include "framework/social/TwitterClient.h"
#include "framework/screens/ViewControllerExtension.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/RotationListener.h"

namespace zv {

class AMDetailSharingViewController : public AMDetailViewController,
                                      public ViewControllerExtension,
                                      public platform::ActionSheetDelegate,
                                      public TwitterClientDelegate,
                                      public platform::MailComposeViewControllerDelegate,
                                      public platform::MessageComposeViewControllerDelegate,
                                      public platform::RotationListener {
 public:
  ZV_CLASS_NAME(AMDetailSharingViewController, AMDetailViewController)
  using AMDetailViewController::AMDetailViewController;
  using platform::ViewController::dismissModalViewController;
  using platform::ViewController::presentModalViewController;

  std::shared_ptr<platform::ActionSheet> actionSheet;
  std::shared_ptr<TwitterClient> twitterEngine;
  std::string twitterOAuthConsumerKey;
  std::string twitterOAuthConsumerSecret;

  // The share button's action: shows the share sheet.
  void shareContent();
  // 0 e-mail, 1 Facebook, 2 Twitter, 3 SMS where the device sends texts.
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  void shareEmail();
  void shareSMS();
  void shareTwitter();
  void connectToTwitter();
  void connectToFacebook() { shareFacebook(); }
  virtual void shareFacebook() {}
  void twitterLogout();

  virtual std::string formatEmailSubject() { return "Email subject not set"; }
  virtual std::string formatEmailBody() { return "Email body not set"; }
  // Also the SMS body.
  virtual std::string formatTwitterUpdate() { return "Twitter update format is not defined"; }

  // The label is not shown.
  void postingStarted(const std::string& label);
  void postingEnded(const std::string& label);

  // Animated; a subclass routes them elsewhere (the grid container).
  virtual void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller);
  virtual void dismissModalViewController();

  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return true; }
  // Closes an open share sheet without acting on it.
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double duration) override;

  void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override;
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
  void authenticatedWithUsername(TwitterClient&, const std::string& username) override;
  void authenticationFailed(TwitterClient&) override;
  void authenticationCanceled(TwitterClient&) override;
  void requestSucceeded(TwitterClient&, const std::string& connectionIdentifier) override;
  void requestFailed(TwitterClient&, const std::string& connectionIdentifier, const platform::Error& error) override;

  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;
  void messageComposeViewController(platform::MessageComposeViewController& controller,
                                    platform::MessageComposeResult result) override;

 private:
  void signInEnded();
};

}  // namespace zv
