/*
 * Carries one Facebook login or post through a chain of callbacks. A login goes from
 * FBSessionBegin to fbDidLogin, which asks for "me"; requestDidLoad stores the id and name from
 * that reply and then either publishes the waiting post or reports the login. With a session
 * already open, a post goes straight to publish. The postComment flag tells the callbacks which of
 * the two was asked for, and the outcome goes to a weakly held delegate.
 */
#include "framework/social/FBFeedPost.h"

#include "framework/social/FBRequestWrapper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"

namespace zv {
namespace {

// Names only: values may be what the user wrote, and the reply of "me" is
// the user's own id and name.
std::string namesOf(const GraphParams& params) {
  std::string out;
  for (const auto& [name, value] : params) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// An object with an id and a name is logged as "{id, name}"; anything else is logged as its type
// name.
std::string keysOf(const platform::Value& value) {
  if (!value.is_object()) return value.type_name();
  std::string out;
  for (const auto& item : value.items()) out += (out.empty() ? "" : ", ") + item.key();
  return "{" + out + "}";
}

// Both kinds of reply reach the same callbacks, and this tells them apart: posts go to me/feed or
// me/photos by POST, so they do not match.
bool isMeRead(const FacebookRequest& request) { return request.graphPath() == "me" && request.httpMethod() == "GET"; }

}  // namespace

std::shared_ptr<FBFeedPost> FBFeedPost::initWithPostMessage(const std::string& message) {
  auto post = std::make_shared<FBFeedPost>();
  post->postType = FBPostTypeStatus;
  post->message = message;
  return post;
}

std::shared_ptr<FBFeedPost> FBFeedPost::initWithLinkPath(const std::string& url, const std::string& caption) {
  auto post = std::make_shared<FBFeedPost>();
  post->postType = FBPostTypeLink;
  post->url = url;
  post->caption = caption;
  return post;
}

std::shared_ptr<FBFeedPost> FBFeedPost::initWithPhoto() {
  auto post = std::make_shared<FBFeedPost>();
  post->postType = FBPostTypePhoto;
  return post;
}

bool FBFeedPost::loginUserToFacebook(const std::shared_ptr<FBFeedPostDelegate>& d) {
  postComment = false;
  delegate = d;
  auto wrapper = FBRequestWrapper::defaultManager();
  // An open session is not enough. Without a stored user id the login runs again, because the "me"
  // read that follows it is what fills the id in.
  if (wrapper->isLoggedIn() && !platform::UserDefaults::standard().stringForKey("facebookUserID").empty()) {
    delegate.reset();
    return true;
  }
  wrapper->FBSessionBegin(shared_from_this());
  return false;
}

void FBFeedPost::publishPostWithDelegate(const std::shared_ptr<FBFeedPostDelegate>& d) { publishPostWithPostType(d); }

void FBFeedPost::publishPostWithPostType(const std::shared_ptr<FBFeedPostDelegate>& d) {
  // Set before the login starts, since requestDidLoad reads it later to decide whether a post is
  // waiting.
  postComment = true;
  delegate = d;
  auto wrapper = FBRequestWrapper::defaultManager();
  if (!wrapper->isLoggedIn()) {
    wrapper->FBSessionBegin(shared_from_this());
    return;
  }
  publish();
}

std::string FBFeedPost::graphPath() const { return postType == FBPostTypePhoto ? "me/photos" : "me/feed"; }

// Each value is a pair of text and image, with one of the two left empty or null. An unknown
// postType adds nothing in the switch, which publish treats as a failed post if the map is still
// empty at the end.
GraphParams FBFeedPost::graphParams() const {
  GraphParams params;
  switch (postType) {
    case FBPostTypeStatus:
      params["type"] = {"status", nullptr};
      params["message"] = {message, nullptr};
      break;
    case FBPostTypePhoto:
      params["source"] = {"", image};
      params["message"] = {caption, nullptr};
      break;
    case FBPostTypeLink:
      params["type"] = {"link", nullptr};
      params["link"] = {url, nullptr};
      params["description"] = {caption, nullptr};
      break;
    case FBPostTypeTitle:
      params["type"] = {"status", nullptr};
      params["message"] = {facebookTitle, nullptr};
      break;
    default:
      break;
  }
  // Both addresses must be set, or neither is used. They are written last and so win over the
  // switch: a link post then sends facebookTargetURL in place of url.
  if (!facebookImageURL.empty() && !facebookTargetURL.empty()) {
    params["source"] = {facebookImageURL, nullptr};
    params["link"] = {facebookTargetURL, nullptr};
  }
  return params;
}

void FBFeedPost::publish() {
  GraphParams params = graphParams();
  platform::logInfo("Params: " + namesOf(params));
  if (params.empty()) {
    // Nothing would be sent and nothing would answer.
    if (auto d = delegate.lock()) d->failedToPublishPost(*this);
    return;
  }
  FBRequestWrapper::defaultManager()->sendFBRequestWithGraphPath(graphPath(), params, shared_from_this());
}

void FBFeedPost::fbDidLogin() {
  // Holds the object for the length of the callback, as the delegate may drop the last reference
  // to it while handling a report.
  auto keep = shared_from_this();
  auto wrapper = FBRequestWrapper::defaultManager();
  wrapper->setIsLoggedIn(true);
  wrapper->getFBRequestWithGraphPath("me", keep);
}

// A cancelled login and a failed one are reported alike. A post that needed the login also ends
// here, with failedToLoginUser and not failedToPublishPost. Setting the flag to false overwrites
// the stored token as well.
void FBFeedPost::fbDidNotLogin(bool) {
  auto keep = shared_from_this();
  FBRequestWrapper::defaultManager()->setIsLoggedIn(false);
  reportLoginFailure();
}

void FBFeedPost::reportLoginFailure() {
  if (auto d = delegate.lock()) d->failedToLoginUser(*this);
}

void FBFeedPost::requestDidLoad(FacebookRequest& request, const platform::Value& result) {
  auto keep = shared_from_this();
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  platform::logInfo("Parsed Response: " + keysOf(result));
  // Any reply other than the "me" read answers the post itself, so the work is finished.
  if (!isMeRead(request)) {
    if (auto d = delegate.lock()) d->finishedPublishingPost(*this);
    return;
  }
  std::string userId = platform::stringValue(result, "id");
  // Without an id the stored user is left as it was, and the failure is reported as that of the
  // post or of the login, whichever was asked for.
  if (userId.empty()) {
    platform::logWarning("ResponseFailed: the user's reply has no id");
    if (postComment) {
      if (auto d = delegate.lock()) d->failedToPublishPost(*this);
    } else {
      reportLoginFailure();
    }
    return;
  }
  // Stored before anything is reported, because the next loginUserToFacebook looks for
  // facebookUserID here.
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString("facebookUserName", platform::stringValue(result, "name"));
  defaults.setString("facebookUserID", userId);
  defaults.synchronize();
  if (postComment) {
    publish();
  } else if (auto d = delegate.lock()) {
    d->finishedLoginUser(*this);
  }
}

void FBFeedPost::requestDidFailWithError(FacebookRequest& request, const platform::Error& error) {
  auto keep = shared_from_this();
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  // A transport error's text may quote the address, and with it the token.
  platform::logWarning("ResponseFailed: " + (error.domain == kFacebookErrorDomain
                                                 ? error.message
                                                 : error.domain + " " + std::to_string(error.code)));
  // When a post was waiting, a failed "me" read means it will not be sent, so that counts as a
  // failed post and not a failed login.
  if (isMeRead(request) && !postComment) {
    reportLoginFailure();
  } else if (auto d = delegate.lock()) {
    d->failedToPublishPost(*this);
  }
}

}  // namespace zv
