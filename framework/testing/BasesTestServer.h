// The stand-in content server for the screen bases' tests: started on
// 127.0.0.1 with the test app code "basestest", the content base address
// pointed at it, and waits generous enough never to decide a test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/content/ContentRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "server/ContentServer.h"
#include "testing/TestEnvironment.h"

namespace zvtest {

class BasesTestServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.startError();
    zv::ContentRequest::setBaseAddress(server.baseUrl());
    platform::UserDefaults::standard().setString("appCode", "basestest");
  }

  // Runs the main loop until pred holds; false after kWait.
  static bool runUntil(const std::function<bool()>& pred) { return platform::RunLoop::main().runUntil(pred, kWait); }

  std::size_t requestCount(const std::string& path) const { return server.requestsTo(path).size(); }

  zvserver::ContentServer server;
};

}  // namespace zvtest
