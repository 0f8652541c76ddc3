// The stand-in content server for the shop's tests, with its HTTPS listener
// (the store service is reached only over verified HTTPS): fixtures in a
// folder of the test's own, the server's authority trusted, the build's
// https base address pointed at it and the app code set. Both are put back
// when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"
#include "testing/TestEnvironment.h"

namespace zvtest {

class ShopTestServer : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = zv::BuildSettings::current();
    savedCaFile_ = platform::UrlConnection::caFile();
    zvserver::ServerOptions options;
    options.fixturesDir = fixtures.path();
    options.certDir = certificates.path();
    server = std::make_unique<zvserver::ContentServer>(options);
    ASSERT_TRUE(server->start()) << server->startError();
    platform::UrlConnection::setCaFile(server->caFile().string());
    zv::BuildSettings settings = savedSettings_;
    settings.contentServerURL = server->baseUrl();
    settings.contentServerSecureURL = server->httpsBaseUrl();
    zv::BuildSettings::setCurrent(settings);
    zv::ContentRequest::setBaseAddress(server->baseUrl());
    platform::UserDefaults::standard().setString("appCode", appCode());
  }

  void TearDown() override {
    platform::RunLoop::main().runUntilIdle();
    server->stop();
    zv::BuildSettings::setCurrent(savedSettings_);
    platform::UrlConnection::setCaFile(savedCaFile_);
  }

  virtual std::string appCode() const { return "shoptest"; }

  // Writes <app code>/<file> in the fixtures.
  void writeFixture(const std::string& file, const std::string& text) {
    zvtest::writeFile(fixtures.path() / appCode() / file, text);
  }
  void writeFixture(const std::string& file, const platform::Value& reply) { writeFixture(file, reply.dump()); }

  static bool runUntil(const std::function<bool()>& pred) { return platform::RunLoop::main().runUntil(pred, kWait); }

  TempDir fixtures;
  TempDir certificates;
  std::unique_ptr<zvserver::ContentServer> server;

 private:
  zv::BuildSettings savedSettings_;
  std::string savedCaFile_;
};

}  // namespace zvtest
