/*
 * Logs a person in through an OAuth dialog and sends Graph requests with the token that this
 * yields. authorize queues its delegate, then either posts a success for a valid session or opens
 * the dialog, whose web session leads to dialogEnded. Success, failure and cancelling all finish
 * in endLogin, which closes the dialog and empties the queue. Requests are held in inFlight_ until
 * their reply arrives. The callbacks hold the client weakly, so it must be owned by a shared_ptr
 * for them to reach it.
 */
#include "framework/social/FacebookClient.h"

#include "framework/social/FacebookLoginDialog.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/WebAuthSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace zv {
namespace {

std::string facebookTrimmedBase(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

}  // namespace

FacebookClient::FacebookClient()
    : graphBaseURL(SocialSettings::shared().facebookGraphURL),
      dialogBaseURL(SocialSettings::shared().facebookDialogURL) {}

// The weak pointers held by the callbacks have expired by now, so a late one does nothing, and
// delegates still waiting hear no outcome from here.
FacebookClient::~FacebookClient() {
  if (webAuth_) webAuth_->cancel();
  if (dialog_) dialog_->dismiss();
  for (const auto& request : inFlight_) request->cancel();
}

bool FacebookClient::isSessionValid() const {
  if (accessToken.empty()) return false;
  // Strictly later: a token whose expiry equals the current time is already invalid.
  return !expirationDate || *expirationDate > platform::RunLoop::main().now();
}

void FacebookClient::authorize(const std::string& appId, const std::vector<std::string>& permissions,
                               std::weak_ptr<FacebookSessionDelegate> delegate) {
  // Queued before the paths part, because endLogin answers only those in waiting_.
  waiting_.push_back(std::move(delegate));
  std::weak_ptr<FacebookClient> weak = weak_from_this();
  if (isSessionValid()) {
    // Posted so that the delegate hears nothing before authorize returns. If a dialog has opened
    // by then, for instance after a logout and a new authorize, its end answers the whole queue
    // instead.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock(); self && !self->dialog_) self->endLogin(true, false);
    });
    return;
  }
  if (dialog_) return;  // the open dialog answers for this delegate too
  // The client owns the dialog, so a strong capture here would keep both alive in a cycle.
  dialog_ = std::make_shared<FacebookLoginDialog>([weak] {
    if (auto self = weak.lock()) self->cancelLogin();
  });
  dialog_->show();
  dialog_->showLoading();
  // Without an app id or dialog address the login fails on a later turn, as a failure and not a
  // cancel. If the person has closed the dialog first, dialog_ is null and the post does nothing.
  if (appId.empty() || facebookTrimmedBase(dialogBaseURL).empty()) {
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock(); self && self->dialog_) self->endLogin(false, false);
    });
    return;
  }
  webAuth_ = std::make_shared<WebAuthSession>(kFacebookRedirectURI, [weak](const WebAuthSession::Outcome& outcome) {
    auto self = weak.lock();
    if (!self) return;
    switch (outcome.kind) {
      case WebAuthSession::Outcome::Kind::ShowsPage:
        if (self->dialog_) self->dialog_->showPage(outcome.pageText, outcome.url);
        break;
      case WebAuthSession::Outcome::Kind::ReachedCallback:
        self->dialogEnded(outcome.url);
        break;
      case WebAuthSession::Outcome::Kind::Failed:
        self->endLogin(false, false);
        break;
    }
  });
  dialog_->webView->setDelegate(webAuth_);
  // response_type "token" has the token arrive in the callback address itself, where dialogEnded
  // reads it with no further exchange.
  webAuth_->load(facebookTrimmedBase(dialogBaseURL) + "/dialog/oauth?" +
                 platform::buildQuery({{"client_id", appId},
                                       {"redirect_uri", kFacebookRedirectURI},
                                       {"scope", joined(permissions)},
                                       {"response_type", "token"},
                                       {"display", "touch"}}));
}

void FacebookClient::dialogEnded(const std::string& callbackURL) {
  auto params = WebAuthSession::callbackParameters(callbackURL);
  std::string token = WebAuthSession::valueOf(params, "access_token");
  if (token.empty()) {
    // Of the callbacks without a token, only "user_denied" counts as the person's own refusal; the
    // rest are failures.
    endLogin(false, WebAuthSession::valueOf(params, "error_reason") == "user_denied");
    return;
  }
  accessToken = token;
  long long expiresIn = platform::intFromText(WebAuthSession::valueOf(params, "expires_in"));
  // The lifetime counts from the clock isSessionValid reads. Zero or less clears the date, as one
  // left from an earlier session could make the new token look expired.
  if (expiresIn > 0) {
    expirationDate = platform::RunLoop::main().now() + platform::Duration(static_cast<double>(expiresIn));
  } else {
    expirationDate.reset();
  }
  endLogin(true, false);
}

// Does nothing without a dialog, so a success already posted for a valid session still goes out.
void FacebookClient::cancelLogin() {
  if (dialog_) endLogin(false, true);
}

void FacebookClient::endLogin(bool loggedIn, bool cancelled) {
  if (webAuth_) webAuth_->cancel();
  webAuth_.reset();
  if (auto dialog = std::exchange(dialog_, nullptr)) dialog->dismiss();
  // Taken out before the calls, so a delegate that calls authorize again joins a new queue and
  // does not alter the one being walked.
  auto waiting = std::exchange(waiting_, {});
  for (const auto& weak : waiting) {
    auto delegate = weak.lock();
    if (!delegate) continue;
    if (loggedIn)
      delegate->fbDidLogin();
    else
      delegate->fbDidNotLogin(cancelled);
  }
}

std::shared_ptr<FacebookRequest> FacebookClient::requestWithGraphPath(const std::string& path,
                                                                      std::weak_ptr<FacebookRequestDelegate> delegate) {
  return requestWithGraphPath(path, {}, "GET", std::move(delegate));
}

std::shared_ptr<FacebookRequest> FacebookClient::requestWithGraphPath(const std::string& path,
                                                                      const GraphParams& params,
                                                                      const std::string& httpMethod,
                                                                      std::weak_ptr<FacebookRequestDelegate> delegate) {
  auto request = std::make_shared<FacebookRequest>(path, params, httpMethod, std::move(delegate));
  // This set keeps the request alive while it waits, since the finish handler holds it only
  // weakly.
  inFlight_.insert(request);
  std::weak_ptr<FacebookClient> weak = weak_from_this();
  std::weak_ptr<FacebookRequest> weakRequest = request;
  auto finish = [weak, weakRequest](const HttpResult& result) {
    auto self = weak.lock();
    auto request = weakRequest.lock();
    if (!self || !request) return;
    // The local shared_ptr keeps the request alive through deliver after it has left the set.
    self->inFlight_.erase(request);
    request->deliver(result);
  };
  if (facebookTrimmedBase(graphBaseURL).empty()) {
    HttpResult notConfigured;
    notConfigured.error = platform::Error{kFacebookErrorDomain, 0, "No Graph API address is set"};
    // Posted so that the caller has the returned request before its delegate hears the failure.
    platform::RunLoop::main().post([finish, notConfigured] { finish(notConfigured); });
    return request;
  }
  request->setExchange(HttpExchange::start(request->urlRequest(graphBaseURL, accessToken), finish));
  return request;
}

// The session is invalid as soon as this returns, though fbDidLogout comes on a later turn.
// Requests in flight are left running.
void FacebookClient::logout(std::weak_ptr<FacebookSessionDelegate> delegate) {
  accessToken.clear();
  expirationDate.reset();
  platform::RunLoop::main().post([delegate] {
    if (auto d = delegate.lock()) d->fbDidLogout();
  });
}

}  // namespace zv
