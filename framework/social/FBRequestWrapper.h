// The process-wide Facebook session: owns the Facebook client, remembers
// whether the user is logged in, keeps the session token and its expiry in
// the secure store (nowhere else), begins sessions and sends Graph requests.
// One instance, made on first use and kept for the process.
#pragma once
#include <memory>
#include <string>

#include "framework/social/FacebookClient.h"

namespace zv {

// Secure-store service and items of the session token.
inline const char* const kFacebookSecureService = "Facebook";
inline const char* const kFacebookAccessTokenItem = "access_token";
inline const char* const kFacebookExpiryItem = "exp_date";

class FBRequestWrapper : public FacebookSessionDelegate,
                         public FacebookRequestDelegate,
                         public std::enable_shared_from_this<FBRequestWrapper> {
 public:
  static std::shared_ptr<FBRequestWrapper> defaultManager();
  // A fresh instance for the next test.
  static void resetForTesting();

  // Made when the first session begins.
  std::shared_ptr<FacebookClient> facebook;

  // True only while the client holds a token that has not expired.
  bool isLoggedIn() const;
  // true stores the client's token and expiry date; false stores empty
  // texts under both. Either is written through at once.
  void setIsLoggedIn(bool loggedIn);

  // Restores a kept, unexpired token on the process's first session, then
  // asks the client to authorise with user defaults "FacebookAPPID" (else
  // the build's default id) and "publish_stream"; delegate hears the outcome.
  void FBSessionBegin(const std::shared_ptr<FacebookSessionDelegate>& delegate);
  // A Graph read of path (nothing when path is empty); the wrapper itself
  // hears the outcome when no delegate is given.
  void getFBRequestWithGraphPath(const std::string& path,
                                 const std::shared_ptr<FacebookRequestDelegate>& delegate = nullptr);
  // A Graph POST (nothing when path or params are empty).
  void sendFBRequestWithGraphPath(const std::string& path, const GraphParams& params,
                                  const std::shared_ptr<FacebookRequestDelegate>& delegate = nullptr);
  void FBLogout();

  void fbDidLogout() override;
  void requestDidLoad(FacebookRequest&, const platform::Value&) override;
  void requestDidFailWithError(FacebookRequest&, const platform::Error&) override;

  // exp_date text: seconds since 1970, or "0" for a token without expiry.
  static std::string expiryText(const std::optional<platform::TimePoint>& expiry);
  // nullopt when the text is no expiry date at all.
  static std::optional<std::optional<platform::TimePoint>> parseExpiry(const std::string& text);

 private:
  void storeToken(const std::string& token, const std::string& expiry);
  std::weak_ptr<FacebookRequestDelegate> orSelf(const std::shared_ptr<FacebookRequestDelegate>& delegate);
  bool isLoggedIn_ = false;
};

}  // namespace zv
