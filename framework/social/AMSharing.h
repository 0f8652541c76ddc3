// Sharing by e-mail, SMS and Twitter for a screen that is not a sharing
// detail screen: the owning screen shows its own sheet, calls these
// operations, and as the delegate supplies the texts and presents and
// dismisses the composers and the Twitter sign-in screen. Owned by that
// screen (which clears the delegate before letting go).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/social/TwitterClient.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/compose/MessageComposeViewController.h"
#include "platform/ui/ActionSheet.h"

namespace zv {

inline const char* const kHideRollerView = "hideRollerView";
inline const char* const kShowRollerView = "showRollerView";

class AMSharingDelegate {
 public:
  virtual ~AMSharingDelegate() = default;
  virtual std::string formatTwitterUpdate() { return ""; }
  virtual std::string formatEmailSubject() { return ""; }
  virtual std::string formatEmailBody() { return ""; }  // HTML
  virtual void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) {
    (void)controller;
  }
  virtual void dismissModalViewController() {}
};

class AMSharing : public TwitterClientDelegate,
                  public platform::MailComposeViewControllerDelegate,
                  public platform::MessageComposeViewControllerDelegate,
                  public std::enable_shared_from_this<AMSharing> {
 public:
  std::weak_ptr<AMSharingDelegate> delegate;
  std::shared_ptr<TwitterClient> twitterEngine;
  std::string twitterOAuthConsumerKey;
  std::string twitterOAuthConsumerSecret;
  std::shared_ptr<platform::ActionSheet> actionSheet;

  void shareEmail();
  // Nothing on a device that cannot send text messages.
  void shareSMS();
  // Signs in first when no authorisation is kept, then posts formatTwitterUpdate.
  void shareTwitter();
  // Makes the Twitter client with the consumer key and secret as they are now.
  void connectToTwitter();
  void connectToFacebook() {}
  void twitterLogout();

  // The app's one Twitter authorisation record, in the secure store; an
  // empty record removes it. Shared by every sharer and sign-in.
  static void storeTwitterAuthData(const std::string& data);
  static std::optional<std::string> twitterAuthData();
  // The mail alert texts come from the app's own resources, not the strings bundle.
  static void showMailNotSetUpAlert();

  void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override;
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
  void authenticatedWithUsername(TwitterClient&, const std::string& username) override;
  void requestSucceeded(TwitterClient&, const std::string& connectionIdentifier) override;
  void requestFailed(TwitterClient&, const std::string& connectionIdentifier, const platform::Error& error) override;

  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;
  void messageComposeViewController(platform::MessageComposeViewController& controller,
                                    platform::MessageComposeResult result) override;

  // The alerts every Twitter posting ends with.
  static void showTwitterPostedAlert();
  static void showTwitterFailedAlert();
};

}  // namespace zv
