/*
 * Carries out sharing for an owning screen: each share operation locks the weak delegate, takes
 * its texts and hands it a composer or sign-in screen to present. Composer results come back as
 * callbacks that ask the delegate to dismiss; Twitter request results end in an alert. For Twitter
 * the path loops: shareTwitter opens the sign-in, and the authenticated callback runs shareTwitter
 * again to post. The authorisation itself lives in the secure store, outside any one sharer.
 */
#include "framework/social/AMSharing.h"

#include "framework/content/StringsBundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/store/SecureStore.h"
#include "platform/ui/AlertView.h"

namespace zv {
namespace {

constexpr const char* kTwitterSecureService = "Twitter";
constexpr const char* kTwitterAuthDataItem = "authData";

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
  std::make_shared<platform::AlertView>(title, message, nullptr, button)->show();
}

}  // namespace

void AMSharing::storeTwitterAuthData(const std::string& data) {
  auto store = platform::SecureStore::standard();
  auto failed = data.empty() ? store.remove(kTwitterSecureService, kTwitterAuthDataItem)
                             : store.set(kTwitterSecureService, kTwitterAuthDataItem, data);
  // A failure is logged and goes no further: callers get no result to check.
  if (failed) platform::logError("Twitter sign-in could not be kept: " + failed->message);
}

std::optional<std::string> AMSharing::twitterAuthData() {
  auto data = platform::SecureStore::standard().get(kTwitterSecureService, kTwitterAuthDataItem);
  // An empty record counts as no authorisation, matching storeTwitterAuthData, where empty data
  // means removal.
  if (data && data->empty()) return std::nullopt;
  return data;
}

void AMSharing::showMailNotSetUpAlert() {
  auto bundle = platform::Bundle::mainBundle();
  auto text = [&](const std::string& key) { return bundle ? bundle->localizedString(key) : key; };
  showAlert(text("Error"), text("Mail is not setup on your device"), text("Dismiss"));
}

void AMSharing::showTwitterPostedAlert() {
  showAlert(localizedString("Posted"), localizedString("Successfully sent to Twitter"), localizedString("Dismiss"));
}

void AMSharing::showTwitterFailedAlert() {
  showAlert(localizedString("Failed"),
            localizedString("Sorry, there was a problem posting to Twitter. Please try again later."),
            localizedString("Dismiss"));
}

void AMSharing::shareEmail() {
  auto d = delegate.lock();
  if (!d) return;
  if (!platform::MailComposeViewController::canSendMail()) {
    showMailNotSetUpAlert();
    return;
  }
  // Posted after the mail check, so that a device without mail gets the alert and no notification.
  platform::NotificationCenter::defaultCenter().post(kHideRollerView, this);
  auto composer = std::make_shared<platform::MailComposeViewController>();
  // The composer gets a weak reference: the sharer must be held by a shared_ptr, or this is empty
  // and no result would come back.
  composer->setMailComposeDelegate(weak_from_this());
  composer->setSubject(d->formatEmailSubject());
  composer->setMessageBody(d->formatEmailBody(), true);
  d->presentModalViewController(composer);
}

void AMSharing::mailComposeController(platform::MailComposeViewController&, platform::MailComposeResult result,
                                      const std::optional<platform::Error>&) {
  if (result == platform::MailComposeResult::Failed) {
    showAlert(localizedString("Email"), localizedString("Sending failed"), localizedString("Dismiss"));
  }
  // Runs whatever the result, so the composer is taken down after sending, cancelling and failing
  // alike.
  if (auto d = delegate.lock()) d->dismissModalViewController();
}

void AMSharing::shareSMS() {
  auto d = delegate.lock();
  if (!d || !platform::MessageComposeViewController::canSendText()) return;
  auto composer = std::make_shared<platform::MessageComposeViewController>();
  composer->setBody(d->formatTwitterUpdate());
  composer->setMessageComposeDelegate(weak_from_this());
  d->presentModalViewController(composer);
}

void AMSharing::messageComposeViewController(platform::MessageComposeViewController&,
                                             platform::MessageComposeResult result) {
  if (result == platform::MessageComposeResult::Cancelled) platform::logInfo("Cancelled");
  if (result == platform::MessageComposeResult::Failed) {
    showAlert(localizedString("MyApp"), localizedString("Unknown Error"), localizedString("OK"));
  }
  if (auto d = delegate.lock()) d->dismissModalViewController();
}

void AMSharing::connectToTwitter() {
  // Replaces the client held before. shareTwitter calls this when there is none, so keys changed
  // later take effect after another connectToTwitter.
  twitterEngine = TwitterClient::create(weak_from_this());
  twitterEngine->consumerKey = twitterOAuthConsumerKey;
  twitterEngine->consumerSecret = twitterOAuthConsumerSecret;
  twitterEngine->requestRequestToken();
}

void AMSharing::shareTwitter() {
  auto d = delegate.lock();
  if (!d) return;
  if (!twitterEngine) connectToTwitter();
  // A screen means sign-in is still needed; none means an authorisation is held and the update can
  // go out at once.
  if (auto screen = twitterEngine->loginController()) {
    d->presentModalViewController(screen);
  } else {
    twitterEngine->sendUpdate(d->formatTwitterUpdate());
  }
}

void AMSharing::twitterLogout() {
  if (twitterEngine) twitterEngine->clearAccessToken();
}

void AMSharing::storeCachedTwitterOAuthData(const std::string& data, const std::string&) { storeTwitterAuthData(data); }

std::optional<std::string> AMSharing::cachedTwitterOAuthDataForUsername(const std::string&) {
  return twitterAuthData();
}

// shareTwitter starts over here; loginController now has no screen to give, so this pass posts,
// with the text formatted at this moment.
void AMSharing::authenticatedWithUsername(TwitterClient&, const std::string&) { shareTwitter(); }

void AMSharing::requestSucceeded(TwitterClient&, const std::string&) { showTwitterPostedAlert(); }

void AMSharing::requestFailed(TwitterClient&, const std::string&, const platform::Error&) { showTwitterFailedAlert(); }

}  // namespace zv
