// The social services' identifiers and base addresses. The build settings
// fill in the identifiers at start-up (BuildSettings::apply); the base
// addresses are set by whoever points the clients at a service. Empty
// ones make the clients refuse to start a request. Keys, secrets and ids
// are never logged or stored.
#pragma once
#include <string>

namespace zv {

class SocialSettings {
 public:
  static SocialSettings& shared();
  // Everything back to empty (tests).
  void reset() { *this = SocialSettings(); }

  // Twitter: consumer key (22 letters and digits) and secret (40), and the
  // API's base address ("https://api.twitter.com"), under which the OAuth
  // endpoints and "1.1/statuses/update.json" lie.
  std::string twitterConsumerKey;
  std::string twitterConsumerSecret;
  std::string twitterBaseURL;

  // Facebook: the default application id (15 digits), the Graph API's base
  // address ("https://graph.facebook.com") and the login dialog's
  // ("https://m.facebook.com", which serves "dialog/oauth").
  std::string facebookAppID;
  std::string facebookGraphURL;
  std::string facebookDialogURL;

  // The fixed pieces of the community posts' request digests, which the
  // content server holds too: the fan wall's key (6 characters), the comment
  // post's prefix (10) and middle (7), the attendance post's prefix (8) and
  // middle (7). The build settings may replace them; never logged.
  static constexpr const char* kDefaultFanWallDigestKey = "zvF4nW";
  static constexpr const char* kDefaultCommentDigestPrefix = "zvC0mm3nt7";
  static constexpr const char* kDefaultCommentDigestMiddle = "Qm8rT2x";
  static constexpr const char* kDefaultGoingDigestPrefix = "zvG01ng5";
  static constexpr const char* kDefaultGoingDigestMiddle = "Hk3pW9a";
  std::string fanWallDigestKey = kDefaultFanWallDigestKey;
  std::string commentDigestPrefix = kDefaultCommentDigestPrefix;
  std::string commentDigestMiddle = kDefaultCommentDigestMiddle;
  std::string goingDigestPrefix = kDefaultGoingDigestPrefix;
  std::string goingDigestMiddle = kDefaultGoingDigestMiddle;
};

}  // namespace zv
