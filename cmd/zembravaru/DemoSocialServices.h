// The social services as the demo's stand-in server plays them (--demo): the
// shared imitations, whose authorisation pages wait for the person to tap the
// approving link as the services' own do, with the demo's made-up
// identifiers (where the build gave none) and a line on stdout for each
// refused signature and each verified status.
#pragma once
#include <filesystem>
#include <memory>

#include "framework/settings/BuildSettings.h"
#include "framework/testing/SocialImitations.h"
#include "server/ContentServer.h"

namespace zvdemo {

class DemoSocialServices {
 public:
  static constexpr const char* kConsumerKey = "StandinDemoKey00000000";                        // 22
  static constexpr const char* kConsumerSecret = "StandinDemoSecret00000000000000000000000";  // 40
  static constexpr const char* kFacebookAppID = "100000000000404";
  static constexpr const char* kFacebookToken = "standin-access-token-1";
  static constexpr const char* kTwitterScreenName = "quayside_fan";

  // Fills in the demo's identifiers where settings has none, then mounts the
  // imitations on server knowing those identifiers.
  DemoSocialServices(zvserver::ContentServer& server, const std::filesystem::path& fixturesDir,
                     zv::BuildSettings& settings);
  // Points the clients at the imitations (after BuildSettings::apply).
  void pointClients() const { imitations_->pointClients(); }

 private:
  std::unique_ptr<zvtest::SocialImitations> imitations_;
};

}  // namespace zvdemo
