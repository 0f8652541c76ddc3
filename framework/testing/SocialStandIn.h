// The stand-in server dressed as the social services for the sharing tests:
// an HTTPS listener whose authority the URL connections trust, the social
// imitations on it with made-up keys, and the social settings pointed at
// them.
#pragma once
#include <memory>

#include "framework/testing/SocialImitations.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

class SocialStandIn {
 public:
  static constexpr const char* kConsumerKey = "Zq4standinConsumerKey0";                       // 22
  static constexpr const char* kConsumerSecret = "standinConsumerSecret0123456789abcdefABC";  // 40
  static constexpr const char* kFacebookAppID = "100000000000042";
  // The token the Graph fixtures accept, and the login dialog hands out.
  static constexpr const char* kFacebookToken = "standin-access-token-1";
  static constexpr const char* kTwitterScreenName = "harbour_fan";

  using Answer = SocialImitations::Answer;

  SocialStandIn();
  ~SocialStandIn();

  zvserver::ContentServer& server() { return *server_; }
  void setTwitterAnswer(Answer a) { imitations_->setTwitterAnswer(a); }
  void setFacebookAnswer(Answer a) { imitations_->setFacebookAnswer(a); }
  // Lifetime the dialog gives its tokens (0: none stated).
  void setFacebookExpiresIn(long seconds) { imitations_->setFacebookExpiresIn(seconds); }

  // Status updates whose signature checked out, in order.
  std::vector<std::string> verifiedStatuses() const { return imitations_->verifiedStatuses(); }
  // Twitter requests turned away for a bad or missing signature.
  int rejectedTwitterRequests() const { return imitations_->rejectedTwitterRequests(); }

 private:
  TempDir certs_;
  std::unique_ptr<zvserver::ContentServer> server_;
  std::unique_ptr<SocialImitations> imitations_;
};

}  // namespace zvtest
