// The news reader's stored Twitter authorisation, kept in the secure store
// under "twitter_authdata". A value an older version left in plain user
// defaults is moved into the secure store when read.
#pragma once
#include <string>

namespace zv {

class TwitterAuthInfo {
 public:
  static constexpr const char* kSecureService = "news";
  static constexpr const char* kAuthDataKey = "twitter_authdata";

  std::string authData;
  std::string userName;
  bool isLoggedIn = false;

  // True when a stored value was found (it becomes authData).
  bool loadAuthData();
  // Stores authData, replacing an earlier value; false when it could not be kept.
  bool saveAuthData();
};

}  // namespace zv
