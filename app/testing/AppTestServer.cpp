/*
 * Ties a content server's life to one object: the constructor starts it, then puts its addresses
 * and CA file into the current build settings, and the destructor stops it. writeFixture() goes
 * through fixtures(), so both share one switch to a private copy.
 */
#include "app/testing/AppTestServer.h"

#include <gtest/gtest.h>

#include "framework/settings/BuildSettings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Value.h"

#include <fstream>
#include <sstream>

namespace zvtest {

std::size_t demoTabCount() {
  std::ifstream in(zvserver::defaultFixturesDir() / "demo" / "tabs.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto tabs = platform::parseJson(text.str());
  // Text that does not parse, or parses to something other than an array, counts as 0 tabs.
  return tabs && tabs->is_array() ? tabs->size() : 0;
}

AppTestServer::AppTestServer(const std::string& appCode) : fixtures_(dir_.path() / "fixtures") {
  zvserver::ServerOptions options;
  options.fixturesDir = zvserver::defaultFixturesDir();
  options.certDir = dir_.path() / "ca";
  server_ = std::make_unique<zvserver::ContentServer>(options);
  // ASSERT_TRUE cannot be used in a constructor, so a failed start is recorded and the set-up goes
  // on.
  EXPECT_TRUE(server_->start()) << server_->startError();
  zv::BuildSettings settings = zv::BuildSettings::compiledDefaults();
  settings.contentServerURL = server_->baseUrl();
  settings.contentServerSecureURL = server_->httpsBaseUrl();
  settings.caFile = server_->caFile().string();
  settings.appCode = appCode;
  zv::BuildSettings::setCurrent(settings);
  settings.apply();
}

AppTestServer::~AppTestServer() { server_->stop(); }

const std::filesystem::path& AppTestServer::fixtures() {
  if (!ownFixtures_) {
    namespace fs = std::filesystem;
    fs::copy(zvserver::defaultFixturesDir(), fixtures_, fs::copy_options::recursive);
    server_->setFixturesDir(fixtures_);
    // Set last: if the copy throws, the flag stays false and the server keeps its former folder.
    ownFixtures_ = true;
  }
  return fixtures_;
}

void AppTestServer::writeFixture(const std::string& relativePath, const std::string& text) {
  auto file = fixtures() / relativePath;
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::files::writeAtomically(file, text));
}

}  // namespace zvtest
