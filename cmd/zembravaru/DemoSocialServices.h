// The social services as the demo's stand-in server plays them (--demo):
// the Graph imitation at /graph, the Twitter imitation at /twitter (its
// OAuth steps answered here, every signed request checked, status replies
// from the fixtures) and the Facebook login dialog at /facebook. Their
// authorisation pages wait for the person to tap the approving link, as the
// services' own do. The demo's made-up identifiers go into the build
// settings, the base addresses into the social clients' settings.
#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "framework/settings/BuildSettings.h"
#include "server/ContentServer.h"

namespace zvdemo {

class DemoSocialServices {
 public:
  static constexpr const char* kConsumerKey = "StandinDemoKey00000000";                        // 22
  static constexpr const char* kConsumerSecret = "StandinDemoSecret00000000000000000000000";  // 40
  static constexpr const char* kFacebookAppID = "100000000000404";
  static constexpr const char* kFacebookToken = "standin-access-token-1";
  static constexpr const char* kTwitterScreenName = "quayside_fan";

  // Mounts the imitations and installs the handlers on server.
  DemoSocialServices(zvserver::ContentServer& server, const std::filesystem::path& fixturesDir);
  // The demo's identifiers, where the build gave none.
  static void fillIdentifiers(zv::BuildSettings& settings);
  // Points the clients at the imitations (after BuildSettings::apply).
  void pointClients() const;

 private:
  std::optional<zvserver::Reply> twitter(const zvserver::RecordedRequest& request);
  std::optional<zvserver::Reply> facebookDialog(const zvserver::RecordedRequest& request);
  bool verify(const zvserver::RecordedRequest& request, std::map<std::string, std::string>& protocol);

  zvserver::ContentServer& server_;
  std::mutex mutex_;
  std::map<std::string, std::string> tokenSecrets_;
  std::map<std::string, std::string> verifiers_;
  std::map<std::string, std::string> callbacks_;
  std::set<std::string> accessTokens_;
  std::set<std::string> nonces_;
  int issued_ = 0;
};

}  // namespace zvdemo
