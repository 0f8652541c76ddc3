// Our Twitter client with OAuth 1.0a sign-in: it fetches a request token,
// supplies a sign-in screen while it holds no authorisation, trades the
// verifier for an access token, and sends status updates signed with
// HMAC-SHA1. The authorisation record lives wherever its delegate keeps it
// (the secure store); the client asks for it and hands it over. Owned by the
// screen or sharer that made it; its delegate is weak.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/social/OAuthSigner.h"
#include "framework/social/WebAuthSession.h"
#include "platform/foundation/Error.h"

namespace platform {
class ViewController;
}

namespace zv {

class TwitterClient;
class TwitterSignInController;

inline const char* const kTwitterErrorDomain = "Twitter";
// Where the service sends the browser once the person has answered.
inline const char* const kTwitterCallbackURL = "zembravaru://twitter-signed-in";

class TwitterClientDelegate {
 public:
  virtual ~TwitterClientDelegate() = default;
  // Keeps the authorisation record (an opaque text; empty after a logout).
  virtual void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) {
    (void)data;
    (void)username;
  }
  // The record kept, or nullopt.
  virtual std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) {
    (void)username;
    return std::nullopt;
  }
  virtual void authenticatedWithUsername(TwitterClient&, const std::string& username) { (void)username; }
  virtual void authenticationFailed(TwitterClient&) {}
  virtual void authenticationCanceled(TwitterClient&) {}
  virtual void requestSucceeded(TwitterClient&, const std::string& connectionIdentifier) { (void)connectionIdentifier; }
  virtual void requestFailed(TwitterClient&, const std::string& connectionIdentifier, const platform::Error& error) {
    (void)connectionIdentifier;
    (void)error;
  }
};

class TwitterClient : public std::enable_shared_from_this<TwitterClient> {
 public:
  // A refused request's error: the transport's, else the reply's first
  // error message under the status, else fallback.
  static platform::Error errorOf(const HttpResult& result, const std::string& fallback);
  // The base address comes from SocialSettings at creation.
  static std::shared_ptr<TwitterClient> create(std::weak_ptr<TwitterClientDelegate> delegate);
  explicit TwitterClient(std::weak_ptr<TwitterClientDelegate> delegate);
  ~TwitterClient();

  std::string consumerKey;
  std::string consumerSecret;
  std::string baseURL;

  // Starts fetching the request token the sign-in screen will need.
  void requestRequestToken();
  // The sign-in screen for the caller to present, or nullptr when the
  // client is authorised (after asking the delegate for a kept record).
  std::shared_ptr<platform::ViewController> loginController();
  bool isAuthorized();
  // The signed-in account's screen name ("" before sign-in).
  const std::string& username() const { return username_; }
  // Sends a status update; the answer comes through requestSucceeded or
  // requestFailed with the returned identifier.
  std::string sendUpdate(const std::string& status);
  // Forgets the access token and has the delegate store an empty record.
  void clearAccessToken();

  // The sign-in screen's Cancel.
  void cancelSignIn();

 private:
  enum class TokenState { None, Requesting, Ready };
  struct Reply {
    int status = 0;
    std::string body;
    std::optional<platform::Error> error;
  };
  void signedPost(const std::string& path, const OAuthParams& body, const OAuthCredentials& credentials,
                  const OAuthParams& extraProtocol, std::function<void(TwitterClient&, const HttpResult&)> done);
  bool configured() const;
  void requestTokenArrived(const HttpResult& result);
  void openAuthorizePage();
  void authorizePageEnded(const WebAuthSession::Outcome& outcome);
  void accessTokenArrived(const HttpResult& result);
  bool adoptRecord(const std::string& record);
  void endSignIn();
  void signInFailed();
  std::shared_ptr<TwitterClientDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<TwitterClientDelegate> delegate_;
  TokenState tokenState_ = TokenState::None;
  std::string requestToken_, requestTokenSecret_;
  std::string accessToken_, accessTokenSecret_, username_;
  std::shared_ptr<TwitterSignInController> signIn_;
  std::shared_ptr<WebAuthSession> webAuth_;
  int nextRequest_ = 1;
};

}  // namespace zv
