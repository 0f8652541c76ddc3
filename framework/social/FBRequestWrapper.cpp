/*
 * Holds the one shared Facebook session, keeps its token and expiry in the secure store, and hands
 * Graph requests to the client. FBSessionBegin creates the client, so it has to come before any
 * request; until then requests are dropped. The login's delegate reports the result back through
 * setIsLoggedIn, which saves or blanks the stored token.
 */
#include "framework/social/FBRequestWrapper.h"

#include <cmath>

#include "framework/social/SocialSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/store/SecureStore.h"

namespace zv {
namespace {

// Returned by reference so that defaultManager can fill the pointer and resetForTesting can clear
// it.
std::shared_ptr<FBRequestWrapper>& instance() {
  static std::shared_ptr<FBRequestWrapper> wrapper;
  return wrapper;
}

}  // namespace

std::shared_ptr<FBRequestWrapper> FBRequestWrapper::defaultManager() {
  if (!instance()) instance() = std::make_shared<FBRequestWrapper>();
  return instance();
}

void FBRequestWrapper::resetForTesting() { instance().reset(); }

// The flag alone does not count: the client must also hold a session it still finds valid.
bool FBRequestWrapper::isLoggedIn() const { return isLoggedIn_ && facebook && facebook->isSessionValid(); }

std::string FBRequestWrapper::expiryText(const std::optional<platform::TimePoint>& expiry) {
  if (!expiry) return "0";
  return std::to_string(static_cast<long long>(std::floor(platform::secondsSince1970(*expiry))));
}

// The outer optional is empty when the text is unreadable, the inner one when the session has no
// expiry. So "" gives nullopt, "0" gives a known lack of expiry, and "1700000000" gives that time.
// The limit of 15 digits keeps stoll from overflowing.
std::optional<std::optional<platform::TimePoint>> FBRequestWrapper::parseExpiry(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) {
    return std::nullopt;
  }
  long long seconds = std::stoll(text);
  if (seconds == 0) return std::optional<platform::TimePoint>();
  return std::optional<platform::TimePoint>(platform::timePointFromSeconds(static_cast<double>(seconds)));
}

void FBRequestWrapper::storeToken(const std::string& token, const std::string& expiry) {
  auto store = platform::SecureStore::standard();
  auto failed = store.set(kFacebookSecureService, kFacebookAccessTokenItem, token);
  // The expiry is written only if the token was. A failure is just logged, and the session goes on
  // in memory.
  if (!failed) failed = store.set(kFacebookSecureService, kFacebookExpiryItem, expiry);
  if (failed) platform::logError("Facebook session could not be kept: " + failed->message);
}

void FBRequestWrapper::setIsLoggedIn(bool loggedIn) {
  isLoggedIn_ = loggedIn;
  if (loggedIn && facebook)
    storeToken(facebook->accessToken, expiryText(facebook->expirationDate));
  else
    storeToken("", "");
}

void FBRequestWrapper::FBSessionBegin(const std::shared_ptr<FacebookSessionDelegate>& delegate) {
  // The stored session is read back only once, when the client is first made.
  if (!facebook) {
    facebook = std::make_shared<FacebookClient>();
    auto store = platform::SecureStore::standard();
    std::string token = store.get(kFacebookSecureService, kFacebookAccessTokenItem).value_or("");
    auto expiry = parseExpiry(store.get(kFacebookSecureService, kFacebookExpiryItem).value_or(""));
    // The expiry must be readable, and either absent or still ahead. The blank text written at
    // logout fails this test.
    bool unexpired = expiry && (!*expiry || **expiry > platform::RunLoop::main().now());
    if (token.size() > 2 && unexpired) {
      isLoggedIn_ = true;
      facebook->accessToken = token;
      facebook->expirationDate = *expiry;
    }
  }
  // An app id in the user defaults wins over the one in the settings.
  std::string appId = platform::UserDefaults::standard().stringForKey("FacebookAPPID");
  if (appId.empty()) appId = SocialSettings::shared().facebookAppID;
  facebook->authorize(appId, {"publish_stream"}, delegate);
}

// The result is weak, so the caller must keep its delegate alive until the answer. With no
// delegate the wrapper takes the answer itself, which turns the network indicator off.
std::weak_ptr<FacebookRequestDelegate> FBRequestWrapper::orSelf(
    const std::shared_ptr<FacebookRequestDelegate>& delegate) {
  if (delegate) return delegate;
  return weak_from_this();
}

void FBRequestWrapper::getFBRequestWithGraphPath(const std::string& path,
                                                 const std::shared_ptr<FacebookRequestDelegate>& delegate) {
  if (path.empty() || !facebook) return;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  facebook->requestWithGraphPath(path, orSelf(delegate));
}

void FBRequestWrapper::sendFBRequestWithGraphPath(const std::string& path, const GraphParams& params,
                                                  const std::shared_ptr<FacebookRequestDelegate>& delegate) {
  // Returns without any callback, so a caller that needs an answer has to check first, as
  // FBFeedPost::publish does for empty parameters.
  if (path.empty() || params.empty() || !facebook) return;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  facebook->requestWithGraphPath(path, params, "POST", orSelf(delegate));
}

void FBRequestWrapper::FBLogout() {
  // The stored token is blanked at once, even with no client; the flag follows in fbDidLogout.
  storeToken("", "");
  if (facebook) facebook->logout(weak_from_this());
}

void FBRequestWrapper::fbDidLogout() {
  storeToken("", "");
  isLoggedIn_ = false;
}

void FBRequestWrapper::requestDidLoad(FacebookRequest&, const platform::Value&) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void FBRequestWrapper::requestDidFailWithError(FacebookRequest&, const platform::Error&) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

}  // namespace zv
