/*
 * Keeps a server running for one object's lifetime, with the process-wide certificate and social
 * settings leading to it. As those settings are shared, two such objects must not overlap: the
 * first to go would change them under the other.
 */
#include "framework/testing/SocialStandIn.h"

#include <gtest/gtest.h>

#include "framework/social/SocialSettings.h"
#include "platform/foundation/UrlConnection.h"

namespace zvtest {

SocialStandIn::SocialStandIn() {
  zvserver::ServerOptions options;
  options.certDir = certs_.path();
  server_ = std::make_unique<zvserver::ContentServer>(options);
  EXPECT_TRUE(server_->start()) << server_->startError();
  platform::UrlConnection::setCaFile(server_->caFile().string());

  imitations_ = std::make_unique<SocialImitations>(
      *server_, zvserver::defaultFixturesDir() / "imitations",
      SocialImitations::Identifiers{kConsumerKey, kConsumerSecret, kFacebookAppID, kFacebookToken,
                                    kTwitterScreenName, "777"},
      Answer::Approve);
  auto& settings = zv::SocialSettings::shared();
  settings.twitterConsumerKey = kConsumerKey;
  settings.twitterConsumerSecret = kConsumerSecret;
  settings.facebookAppID = kFacebookAppID;
  imitations_->pointClients();
}

SocialStandIn::~SocialStandIn() {
  // Stopped first because its handlers point into imitations_, which is destroyed before server_.
  server_->stop();
  platform::UrlConnection::setCaFile("");
  zv::SocialSettings::shared().reset();
}

}  // namespace zvtest
