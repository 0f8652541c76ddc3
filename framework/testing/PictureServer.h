// A stand-in server that serves test pictures from a fixture folder of its
// own (/pics/<name>), and the two shared image queues in the object store,
// as the application delegate makes them. Waits are generous enough never
// to decide a test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

class PictureServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(fixtures.path() / "static" / "pics");
    zvserver::ServerOptions options;
    options.fixturesDir = fixtures.path();
    if (serveHttps) {
      httpsAuthority.emplace();
      options.certDir = httpsAuthority->path();
    }
    server = std::make_unique<zvserver::ContentServer>(options);
    ASSERT_TRUE(server->start()) << server->startError();
    low->setMaxConcurrentOperationCount(2);
    zv::ObjectStore::objectStore().setObject(low, zv::ImageQueues::kLowPriorityQueue);
    zv::ObjectStore::objectStore().setObject(high, zv::ImageQueues::kHighPriorityQueue);
  }

  void TearDown() override {
    low->setSuspended(false);
    low->waitUntilAllOperationsAreFinished();
    high->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
    server->stop();
  }

  void addPicture(const std::string& name, const platform::Data& bytes) {
    std::ofstream out(fixtures.path() / "static" / "pics" / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string urlOf(const std::string& name) const { return server->baseUrl() + "/pics/" + name; }
  std::size_t requestsFor(const std::string& name) const { return server->requestsTo("/pics/" + name).size(); }

  // Lets every download queued so far end and deliver.
  void settle() {
    high->waitUntilAllOperationsAreFinished();
    low->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }

  static bool runUntil(const std::function<bool()>& pred) {
    return platform::RunLoop::main().runUntil(pred, platform::Duration(30.0));
  }

  // Set before SetUp: the server listens on HTTPS too, under an authority
  // made for the test (written to httpsAuthority).
  bool serveHttps = false;
  TempDir fixtures;
  std::optional<TempDir> httpsAuthority;
  std::unique_ptr<zvserver::ContentServer> server;
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
};

}  // namespace zvtest
