/*
 * Builds the text, link and picture of a Facebook post, starts it with the screen as its delegate,
 * and cleans up when it reports back. A post enters posts_ before it is started, and the report
 * finds it there again by its address. The entry also remembers whether the post put up an
 * indicator, so a plain login never takes away one that a running share still needs. Shares end
 * through endPosting with an alert, while login reports end without one.
 */
#include "framework/screens/ViewControllerExtension.h"

#include "framework/content/ContentRequest.h"
#include "framework/images/PhotoPicker.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace zv {
namespace {

std::string sharingSetting(const std::string& key) {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), key);
}

std::string sharingTrimmedBase(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

// A cast sideways: this class does not derive from ViewController, so the object is a screen only
// if its full class has both as bases. Otherwise the result is null, and callers have to check it.
platform::ViewController* ViewControllerExtension::extendedScreen() {
  return dynamic_cast<platform::ViewController*>(this);
}

std::shared_ptr<FBFeedPostDelegate> ViewControllerExtension::selfAsDelegate() {
  auto* screen = extendedScreen();
  return screen ? screen->sharedAs<FBFeedPostDelegate>() : nullptr;
}

void ViewControllerExtension::addPostingIndicator() {
  auto* screen = extendedScreen();
  if (!screen) return;
  auto view = screen->view();
  auto indicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  indicator->setFrame({0, 0, 12, 12});
  // The size has to be set before the centre, because setting the frame afterwards would move the
  // indicator back to the corner. In a 320 by 460 view the centre is (160, 230) and the frame
  // starts at (154, 224).
  indicator->setCenter({view->bounds().width() / 2, view->bounds().height() / 2});
  indicator->tag = kPostingIndicatorTag;
  view->addSubview(indicator);
  indicator->startAnimating();
}

// Takes off at most one indicator per call. Overlapping shares each add their own under the same
// tag, and each one's end removes one.
void ViewControllerExtension::removeActivityIndicatorExtensionFromView() {
  auto* screen = extendedScreen();
  if (!screen || !screen->isViewLoaded()) return;
  if (auto indicator = std::dynamic_pointer_cast<platform::ActivityIndicatorView>(
          screen->view()->viewWithTag(kPostingIndicatorTag))) {
    indicator->stopAnimating();
    indicator->removeFromSuperview();
  }
}

void ViewControllerExtension::postToFacebook(const platform::Value& item) {
  addPostingIndicator();
  auto post = std::make_shared<FBFeedPost>();
  post->postType = FBPostTypeTitle;
  // Both fields have to be non-empty strings; a number as the store address counts as missing and
  // the app is promoted instead.
  bool isItem = platform::isNonEmptyString(item, "name") && platform::isNonEmptyString(item, "app_store_url");
  if (isItem) {
    std::string storeURL = platform::stringValue(item, "app_store_url");
    post->facebookTitle =
        utf8DataWithFormat("Check out the %@ iPhone app %@", platform::stringValue(item, "name"), storeURL);
    post->facebookTargetURL = storeURL;
    std::string server = sharingTrimmedBase(ContentRequest::baseAddress());
    std::string appId = sharingSetting("AppID");
    if (!server.empty() && !appId.empty()) post->facebookImageURL = server + "/icon/" + appId + ".png";
  } else {
    post->facebookTitle =
        utf8DataWithFormat(localizedString("I just checked into %@ using their mobile app, check it out! %@"),
                           sharingSetting("AppName"), sharingSetting("AppStoreURL"));
  }
  // Held before publishing, since a report that came during the call would otherwise find no entry
  // and leave the indicator up.
  posts_.push_back({post, true});
  post->publishPostWithPostType(selfAsDelegate());
}

void ViewControllerExtension::postImageToFacebook(const std::shared_ptr<platform::Image>& image) {
  addPostingIndicator();
  auto post = FBFeedPost::initWithPhoto();
  post->caption =
      utf8DataWithFormat(localizedString("I just looked at this photo at %@ using their mobile app, check it out! %@"),
                         sharingSetting("AppName"), sharingSetting("AppStoreURL"));
  post->image = image;
  posts_.push_back({post, true});
  post->publishPostWithPostType(selfAsDelegate());
}

bool ViewControllerExtension::loginUserToFacebook() {
  auto post = FBFeedPost::initWithPostMessage("");
  posts_.push_back({post, false});
  bool loggedIn = post->loginUserToFacebook(selfAsDelegate());
  // A true answer ends the post here. After false it stays held until finishedLoginUser or
  // failedToLoginUser lets it go.
  if (loggedIn) dispose(*post);
  return loggedIn;
}

// The flag is copied out before the erase destroys the entry. Erasing can also release the last
// reference to the post, so callers must not use it afterwards.
bool ViewControllerExtension::dispose(FBFeedPost& post, bool* showedIndicator) {
  auto it = std::find_if(posts_.begin(), posts_.end(), [&](const InFlight& f) { return f.post.get() == &post; });
  if (it == posts_.end()) return false;
  if (showedIndicator) *showedIndicator = it->showsIndicator;
  posts_.erase(it);
  return true;
}

void ViewControllerExtension::endPosting(FBFeedPost& post, const std::string& message) {
  // Titled with the service it went to: an untitled alert says nothing of where.
  auto alert =
      std::make_shared<platform::AlertView>("Facebook", localizedString(message), nullptr, localizedString("OK"));
  alert->show();
  bool showedIndicator = false;
  // dispose has to run first, because it fills in showedIndicator.
  if (dispose(post, &showedIndicator) && showedIndicator) removeActivityIndicatorExtensionFromView();
}

void ViewControllerExtension::finishedPublishingPost(FBFeedPost& post) { endPosting(post, "Successfully posted"); }

void ViewControllerExtension::failedToPublishPost(FBFeedPost& post) {
  endPosting(post, "Error while posting, please try later");
}

void ViewControllerExtension::finishedLoginUser(FBFeedPost& post) {
  // Let go before the hook runs, so an override that starts a new post finds this one already gone
  // from the list.
  dispose(post);
  postUserCommentAfterLogin();
}

// A share whose login failed ends here too, which is why the indicator may have to come off.
void ViewControllerExtension::failedToLoginUser(FBFeedPost& post) {
  bool showedIndicator = false;
  if (dispose(post, &showedIndicator) && showedIndicator) removeActivityIndicatorExtensionFromView();
}

}  // namespace zv
