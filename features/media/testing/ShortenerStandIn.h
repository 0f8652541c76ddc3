// The link shortener's imitation (server/fixtures/imitations/link-shortener)
// on an HTTPS stand-in of its own, mounted at /shortener, whose authority the
// connections trust; the shortener settings point at it with the account the
// imitation knows.
#pragma once
#include <memory>
#include <string>

#include "framework/social/SocialSettings.h"
#include "platform/foundation/UrlConnection.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

class ShortenerStandIn {
 public:
  static constexpr const char* kLogin = "venuedemo";
  static constexpr const char* kKey = "R_0123456789abcdef0123456789abcdef";

  ShortenerStandIn() {
    zvserver::ServerOptions options;
    options.fixturesDir = dir_.path();
    options.certDir = dir_.path() / "ca";
    server_ = std::make_unique<zvserver::ContentServer>(options);
    started_ = server_->start();
    platform::UrlConnection::setCaFile(server_->caFile().string());
    mountOn(*server_);
  }
  // The imitation on a stand-in already up, such as the social services':
  // the connections trust one authority at a time, so a test that needs both
  // puts the shortener beside the social imitations.
  static void mountOn(zvserver::ContentServer& server) {
    server.mount("/shortener", zvserver::defaultFixturesDir() / "imitations" / "link-shortener");
    auto& social = zv::SocialSettings::shared();
    social.shortenerBaseURL = server.httpsBaseUrl() + "/shortener";
    social.shortenerLogin = kLogin;
    social.shortenerKey = kKey;
  }
  static std::string shortAddressOn(zvserver::ContentServer& server) {
    return server.httpsBaseUrl() + "/shortener/s/Zv7q";
  }
  ~ShortenerStandIn() {
    server_->stop();
    platform::UrlConnection::setCaFile("");
    auto& social = zv::SocialSettings::shared();
    social.shortenerBaseURL.clear();
    social.shortenerLogin.clear();
    social.shortenerKey.clear();
  }
  bool started() const { return started_; }
  zvserver::ContentServer& server() { return *server_; }
  // The short address the imitation gives.
  std::string shortAddress() const { return shortAddressOn(*server_); }
  static constexpr const char* kShortenPath = "/shortener/v3/shorten";

 private:
  TempDir dir_;
  std::unique_ptr<zvserver::ContentServer> server_;
  bool started_ = false;
};

}  // namespace zvtest
