// Our Facebook client: the login dialog (the service's OAuth dialog, followed
// to its callback, which carries the access token and its lifetime), the
// session's token and expiry date, Graph API reads and posts, and logout.
// FBRequestWrapper owns the one the app uses; delegates are weak.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/social/FacebookRequest.h"
#include "platform/foundation/Clock.h"

namespace zv {

class FacebookLoginDialog;
class WebAuthSession;

// Where the dialog sends the browser once the person has answered.
inline const char* const kFacebookRedirectURI = "fbconnect://success";

class FacebookSessionDelegate {
 public:
  virtual ~FacebookSessionDelegate() = default;
  virtual void fbDidLogin() {}
  // cancelled: the person closed or refused the dialog, rather than it failing.
  virtual void fbDidNotLogin(bool cancelled) { (void)cancelled; }
  virtual void fbDidLogout() {}
};

class FacebookClient : public std::enable_shared_from_this<FacebookClient> {
 public:
  // The Graph and dialog base addresses come from SocialSettings.
  FacebookClient();
  ~FacebookClient();

  std::string accessToken;
  // nullopt: the service stated no lifetime (the token does not expire).
  std::optional<platform::TimePoint> expirationDate;
  std::string graphBaseURL;
  std::string dialogBaseURL;

  // A token that has not expired on the run loop's clock.
  bool isSessionValid() const;
  // Reports success soon after when the session is valid; otherwise shows
  // the login dialog in the key window. Every delegate waiting when the
  // dialog ends hears the outcome.
  void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                 std::weak_ptr<FacebookSessionDelegate> delegate);
  std::shared_ptr<FacebookRequest> requestWithGraphPath(const std::string& path,
                                                        std::weak_ptr<FacebookRequestDelegate> delegate);
  std::shared_ptr<FacebookRequest> requestWithGraphPath(const std::string& path, const GraphParams& params,
                                                        const std::string& httpMethod,
                                                        std::weak_ptr<FacebookRequestDelegate> delegate);
  // Forgets the token; the delegate hears fbDidLogout.
  void logout(std::weak_ptr<FacebookSessionDelegate> delegate);

  // The login dialog on screen, if any.
  std::shared_ptr<FacebookLoginDialog> loginDialog() const { return dialog_; }
  // The dialog's Cancel.
  void cancelLogin();

 private:
  void dialogEnded(const std::string& callbackURL);
  void endLogin(bool loggedIn, bool cancelled);

  std::vector<std::weak_ptr<FacebookSessionDelegate>> waiting_;
  std::shared_ptr<FacebookLoginDialog> dialog_;
  std::shared_ptr<WebAuthSession> webAuth_;
  std::set<std::shared_ptr<FacebookRequest>> inFlight_;
};

}  // namespace zv
