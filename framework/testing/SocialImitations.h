// The social services as the stand-in server plays them, for the tests and
// the runner's demo alike: the Graph imitation at /graph (fixtures), the
// Twitter imitation at /twitter (its OAuth steps answered here, every signed
// request's signature checked, status replies from the fixtures) and the
// Facebook login dialog at /facebook. An authorisation page answers as the
// person on it is set to: approve, deny, stay on the page (the page holds
// the one approving link, as the services' own do) or fail.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/ContentServer.h"

namespace zvtest {

class SocialImitations {
 public:
  // The made-up identifiers the imitations know.
  struct Identifiers {
    std::string consumerKey;
    std::string consumerSecret;
    std::string facebookAppID;
    std::string facebookToken;  // the one the Graph fixtures accept
    std::string twitterScreenName;
    std::string twitterUserId;
  };
  // What the person does on a service's authorisation page.
  enum class Answer { Approve, Deny, StayOnPage, ServerError };

  // Mounts the imitations (from imitationsDir) and installs their handlers on
  // server; both must outlive this.
  SocialImitations(zvserver::ContentServer& server, const std::filesystem::path& imitationsDir, Identifiers ids,
                   Answer answer);

  // Points the social clients' settings at the imitations.
  void pointClients() const;

  void setTwitterAnswer(Answer a) { twitterAnswer_ = a; }
  void setFacebookAnswer(Answer a) { facebookAnswer_ = a; }
  // Lifetime the dialog gives its tokens (0: none stated).
  void setFacebookExpiresIn(long seconds) { facebookExpiresIn_ = seconds; }
  // Told of each refused signature and each verified status, as it happens
  // (on the server's thread); set before the first request.
  void setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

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
  void tell(const std::string& what) const {
    if (observer_) observer_(what);
  }

  zvserver::ContentServer& server_;
  const Identifiers ids_;
  std::atomic<Answer> twitterAnswer_;
  std::atomic<Answer> facebookAnswer_;
  std::atomic<long> facebookExpiresIn_{5184000};
  std::atomic<int> rejected_{0};
  std::function<void(const std::string&)> observer_;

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
