/*
 * Settles which identifiers the demo uses and builds the imitations from the completed settings,
 * so the app's clients and the imitated services agree on them.
 */
#include "cmd/zembravaru/DemoSocialServices.h"

#include <iostream>

namespace zvdemo {

DemoSocialServices::DemoSocialServices(zvserver::ContentServer& server, const std::filesystem::path& fixturesDir,
                                       zv::BuildSettings& settings) {
  // Key and secret go together: if either is missing both are replaced, so a build's key is never
  // paired with the demo's secret.
  if (settings.twitterConsumerKey.empty() || settings.twitterConsumerSecret.empty()) {
    settings.twitterConsumerKey = kConsumerKey;
    settings.twitterConsumerSecret = kConsumerSecret;
  }
  if (settings.facebookAppID.empty()) settings.facebookAppID = kFacebookAppID;
  imitations_ = std::make_unique<zvtest::SocialImitations>(
      server, fixturesDir / "imitations",
      zvtest::SocialImitations::Identifiers{settings.twitterConsumerKey, settings.twitterConsumerSecret,
                                            settings.facebookAppID, kFacebookToken, kTwitterScreenName, "404"},
      zvtest::SocialImitations::Answer::StayOnPage);
  imitations_->setObserver([](const std::string& what) { std::cout << what << "\n"; });
}

}  // namespace zvdemo
