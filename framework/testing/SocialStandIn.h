// The stand-in server dressed as the social services for the sharing tests:
// an HTTPS listener whose authority the URL connections trust, the Graph
// imitation mounted at /graph, the Twitter imitation at /twitter (its status
// replies from fixtures, every request's OAuth signature checked by a
// handler first), the Facebook login dialog at /facebook, and the social
// settings pointed at them with made-up keys.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

  // What the person does on a service's authorisation page.
  enum class Answer { Approve, Deny, StayOnPage, ServerError };

  SocialStandIn();
  ~SocialStandIn();

  zvserver::ContentServer& server() { return *server_; }
  void setTwitterAnswer(Answer a) { twitterAnswer_ = a; }
  void setFacebookAnswer(Answer a) { facebookAnswer_ = a; }
  // Lifetime the dialog gives its tokens (0: none stated).
  void setFacebookExpiresIn(long seconds) { facebookExpiresIn_ = seconds; }

  // Status updates whose signature checked out, in order.
  std::vector<std::string> verifiedStatuses() const;
  // Twitter requests turned away for a bad or missing signature.
  int rejectedTwitterRequests() const { return rejected_; }

 private:
  std::optional<zvserver::Reply> twitter(const zvserver::RecordedRequest& request);
  std::optional<zvserver::Reply> facebookDialog(const zvserver::RecordedRequest& request);
  // The token secret the request was signed with is looked up by its token;
  // false when the signature, the key or the nonce is wrong.
  bool verify(const zvserver::RecordedRequest& request, std::map<std::string, std::string>& protocol);

  TempDir certs_;
  std::unique_ptr<zvserver::ContentServer> server_;
  std::atomic<Answer> twitterAnswer_{Answer::Approve};
  std::atomic<Answer> facebookAnswer_{Answer::Approve};
  std::atomic<long> facebookExpiresIn_{5184000};
  std::atomic<int> rejected_{0};

  mutable std::mutex mutex_;
  std::map<std::string, std::string> tokenSecrets_;  // request and access tokens
  std::map<std::string, std::string> verifiers_;     // request token -> verifier
  std::map<std::string, std::string> callbacks_;     // request token -> callback
  std::set<std::string> accessTokens_;
  std::set<std::string> nonces_;
  std::vector<std::string> statuses_;
  int issued_ = 0;
};

}  // namespace zvtest
