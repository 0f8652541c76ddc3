/*
 * Runs the three-legged OAuth sign-in and then posts statuses with the resulting token. A request
 * token is fetched, possibly before a screen exists; once both are there, the authorize page loads
 * through webAuth_, and its callback supplies the verifier that is traded for the access token.
 * tokenState_ follows the request token, while signIn_ marks a sign-in in progress, and replies or
 * failures that find it gone are not reported. Network callbacks hold the client weakly, so an
 * answer that outlives it is dropped.
 */
#include "framework/social/TwitterClient.h"

#include "framework/social/SocialSettings.h"
#include "framework/social/TwitterSignInController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace zv {
namespace {

std::string trimmedBase(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

platform::Error twitterError(int code, std::string message) { return {kTwitterErrorDomain, code, std::move(message)}; }

}  // namespace

std::shared_ptr<TwitterClient> TwitterClient::create(std::weak_ptr<TwitterClientDelegate> delegate) {
  return std::make_shared<TwitterClient>(std::move(delegate));
}

TwitterClient::TwitterClient(std::weak_ptr<TwitterClientDelegate> delegate)
    : baseURL(SocialSettings::shared().twitterBaseURL), delegate_(std::move(delegate)) {}

TwitterClient::~TwitterClient() {
  if (webAuth_) webAuth_->cancel();
}

bool TwitterClient::configured() const {
  return !consumerKey.empty() && !consumerSecret.empty() && !trimmedBase(baseURL).empty();
}

// With status 403 and the body {"errors":[{"message":"Status is a duplicate."}]} the result is
// code 403 with that message. A body that isn't JSON, or has no usable first message, keeps the
// fallback.
platform::Error TwitterClient::errorOf(const HttpResult& result, const std::string& fallback) {
  if (result.error) return *result.error;
  std::string message = fallback;
  if (auto json = platform::parseJson(result.body)) {
    const platform::Value* errors = platform::find(*json, "errors");
    if (errors && errors->is_array() && !errors->empty() && platform::isNonEmptyString((*errors)[0], "message")) {
      message = platform::stringValue((*errors)[0], "message");
    }
  }
  return twitterError(result.status(), message);
}

void TwitterClient::signedPost(const std::string& path, const OAuthParams& body, const OAuthCredentials& credentials,
                               const OAuthParams& extraProtocol,
                               std::function<void(TwitterClient&, const HttpResult&)> done) {
  platform::UrlRequest request;
  request.url = trimmedBase(baseURL) + path;
  request.method = "POST";
  // The signature covers the method, URL and body parameters, so what is sent below must be
  // exactly what is signed here.
  OAuthParams protocol = OAuthSigner::sign("POST", request.url, body, credentials, extraProtocol,
                                           OAuthSigner::currentTimestamp(), OAuthSigner::makeNonce());
  request.setHeader("Authorization", OAuthSigner::authorizationHeader(protocol));
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = platform::buildQuery(body);
  std::weak_ptr<TwitterClient> weak = weak_from_this();
  HttpExchange::start(request, [weak, done = std::move(done)](const HttpResult& result) {
    if (auto self = weak.lock()) done(*self, result);
  });
}

void TwitterClient::requestRequestToken() {
  // A call during a fetch adds no second request; the pending reply opens the page if a screen
  // exists by then.
  if (tokenState_ == TokenState::Requesting) return;
  if (!configured()) {
    tokenState_ = TokenState::None;
    if (signIn_)
      platform::RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->signIn_) self->signInFailed();
      });
    return;
  }
  tokenState_ = TokenState::Requesting;
  signedPost("/oauth/request_token", {}, {consumerKey, consumerSecret, "", ""},
             {{"oauth_callback", kTwitterCallbackURL}},
             [](TwitterClient& self, const HttpResult& result) { self.requestTokenArrived(result); });
}

void TwitterClient::requestTokenArrived(const HttpResult& result) {
  // A failed reply is read as empty text, so it takes the same path as a reply without tokens.
  auto pairs = WebAuthSession::formPairs(result.succeeded() ? result.body : "");
  requestToken_ = WebAuthSession::valueOf(pairs, "oauth_token");
  requestTokenSecret_ = WebAuthSession::valueOf(pairs, "oauth_token_secret");
  if (requestToken_.empty() || requestTokenSecret_.empty()) {
    tokenState_ = TokenState::None;
    requestToken_.clear();
    requestTokenSecret_.clear();
    if (signIn_) signInFailed();
    return;
  }
  tokenState_ = TokenState::Ready;
  if (signIn_) openAuthorizePage();
}

// Changes nothing unless both token and secret are present; a missing screen name is accepted and
// leaves username_ empty.
bool TwitterClient::adoptRecord(const std::string& record) {
  auto pairs = WebAuthSession::formPairs(record);
  std::string token = WebAuthSession::valueOf(pairs, "oauth_token");
  std::string secret = WebAuthSession::valueOf(pairs, "oauth_token_secret");
  if (token.empty() || secret.empty()) return false;
  accessToken_ = token;
  accessTokenSecret_ = secret;
  username_ = WebAuthSession::valueOf(pairs, "screen_name");
  return true;
}

// Can change state: without a token it asks the delegate and, if the kept record is usable, takes
// over its token, secret and name.
bool TwitterClient::isAuthorized() {
  if (!accessToken_.empty()) return true;
  auto d = delegate();
  if (!d) return false;
  auto record = d->cachedTwitterOAuthDataForUsername(username_);
  return record && adoptRecord(*record);
}

std::shared_ptr<platform::ViewController> TwitterClient::loginController() {
  if (isAuthorized()) return nullptr;
  if (!signIn_) signIn_ = std::make_shared<TwitterSignInController>(weak_from_this());
  signIn_->dialogView()->showLoading();
  if (tokenState_ == TokenState::Ready)
    openAuthorizePage();
  else
    requestRequestToken();
  return signIn_;
}

void TwitterClient::openAuthorizePage() {
  if (!webAuth_) {
    // The client owns the session, so a strong capture here would keep both alive for good.
    std::weak_ptr<TwitterClient> weak = weak_from_this();
    webAuth_ = std::make_shared<WebAuthSession>(kTwitterCallbackURL, [weak](const WebAuthSession::Outcome& outcome) {
      if (auto self = weak.lock()) self->authorizePageEnded(outcome);
    });
  }
  if (signIn_) signIn_->dialogView()->webView->setDelegate(webAuth_);
  webAuth_->load(trimmedBase(baseURL) + "/oauth/authorize?" + platform::buildQuery({{"oauth_token", requestToken_}}));
}

void TwitterClient::authorizePageEnded(const WebAuthSession::Outcome& outcome) {
  using Kind = WebAuthSession::Outcome::Kind;
  // A page to show is not an ending; the session goes on and may report again.
  if (outcome.kind == Kind::ShowsPage) {
    if (signIn_) signIn_->dialogView()->showPage(outcome.pageText, outcome.url);
    return;
  }
  if (outcome.kind == Kind::Failed) {
    signInFailed();
    return;
  }
  auto params = WebAuthSession::callbackParameters(outcome.url);
  // A request token serves one answer only, whatever the answer was.
  std::string token = std::exchange(requestToken_, "");
  std::string tokenSecret = std::exchange(requestTokenSecret_, "");
  tokenState_ = TokenState::None;
  if (!WebAuthSession::valueOf(params, "denied").empty()) {
    cancelSignIn();
    return;
  }
  std::string verifier = WebAuthSession::valueOf(params, "oauth_verifier");
  // The callback must name the request token this sign-in sent out, or its verifier is not used.
  if (verifier.empty() || WebAuthSession::valueOf(params, "oauth_token") != token) {
    signInFailed();
    return;
  }
  signedPost("/oauth/access_token", {}, {consumerKey, consumerSecret, token, tokenSecret},
             {{"oauth_verifier", verifier}},
             [](TwitterClient& self, const HttpResult& result) { self.accessTokenArrived(result); });
}

void TwitterClient::accessTokenArrived(const HttpResult& result) {
  // Cancel may come while the exchange is under way; the late token is then ignored.
  if (!signIn_) return;
  auto pairs = WebAuthSession::formPairs(result.succeeded() ? result.body : "");
  // Only these four fields are kept. Adopting the rebuilt text, not the raw reply, proves that
  // isAuthorized can read back what the delegate stores.
  std::string record =
      platform::buildQuery({{"oauth_token", WebAuthSession::valueOf(pairs, "oauth_token")},
                            {"oauth_token_secret", WebAuthSession::valueOf(pairs, "oauth_token_secret")},
                            {"user_id", WebAuthSession::valueOf(pairs, "user_id")},
                            {"screen_name", WebAuthSession::valueOf(pairs, "screen_name")}});
  if (!adoptRecord(record)) {
    signInFailed();
    return;
  }
  endSignIn();
  auto d = delegate();
  if (!d) return;
  d->storeCachedTwitterOAuthData(record, username_);
  d->authenticatedWithUsername(*this, username_);
}

void TwitterClient::endSignIn() {
  if (webAuth_) webAuth_->cancel();
  // signIn_ is emptied before close(), so a cancelSignIn reached from there returns at once.
  if (auto screen = std::exchange(signIn_, nullptr)) screen->close();
}

void TwitterClient::signInFailed() {
  if (!signIn_) return;
  endSignIn();
  tokenState_ = TokenState::None;
  requestToken_.clear();
  requestTokenSecret_.clear();
  if (auto d = delegate()) d->authenticationFailed(*this);
}

// Leaves a Ready request token in place for the next loginController; after a refusal,
// authorizePageEnded has already dropped it.
void TwitterClient::cancelSignIn() {
  if (!signIn_) return;
  endSignIn();
  if (auto d = delegate()) d->authenticationCanceled(*this);
}

std::string TwitterClient::sendUpdate(const std::string& status) {
  std::string identifier = "update-" + std::to_string(nextRequest_++);
  if (!configured() || !isAuthorized()) {
    // Posted so that the caller holds the identifier before its failure arrives.
    platform::RunLoop::main().post([weak = weak_from_this(), identifier] {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate()) {
        d->requestFailed(*self, identifier, twitterError(401, "Not signed in to Twitter"));
      }
    });
    return identifier;
  }
  signedPost("/1.1/statuses/update.json", {{"status", status}},
             {consumerKey, consumerSecret, accessToken_, accessTokenSecret_}, {},
             [identifier](TwitterClient& self, const HttpResult& result) {
               auto d = self.delegate();
               if (!d) return;
               if (result.succeeded())
                 d->requestSucceeded(self, identifier);
               else
                 d->requestFailed(self, identifier, errorOf(result, "The status update was refused"));
             });
  return identifier;
}

void TwitterClient::clearAccessToken() {
  accessToken_.clear();
  accessTokenSecret_.clear();
  // The name is cleared last because the delegate needs it to know whose record to empty.
  if (auto d = delegate()) d->storeCachedTwitterOAuthData("", username_);
  username_.clear();
}

}  // namespace zv
