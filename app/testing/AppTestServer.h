// The stand-in content server for the shell's tests: started on loopback
// with HTTP and HTTPS over the demo fixtures, with the build settings
// pointed at it. It reads the source tree's fixtures until a test asks for
// their folder or writes one: from then on it serves a copy of its own that
// the test may edit.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

// How many tabs the demo business's fixture lists, so tests follow the demo as
// tabs are added to it.
std::size_t demoTabCount();

class AppTestServer {
 public:
  // appCode: the build's code registered as "app_code"; empty for none.
  explicit AppTestServer(const std::string& appCode = "demo");
  ~AppTestServer();

  zvserver::ContentServer& server() { return *server_; }
  // The test's own copy of the fixtures, made at the first call.
  const std::filesystem::path& fixtures();
  // Replaces one fixture file, such as "demo/tabs.json".
  void writeFixture(const std::string& relativePath, const std::string& text);
  // Requests to a path, such as "/iphone/settings.php".
  std::size_t count(const std::string& path) const { return server_->requestsTo(path).size(); }

 private:
  TempDir dir_;
  std::filesystem::path fixtures_;
  bool ownFixtures_ = false;
  std::unique_ptr<zvserver::ContentServer> server_;
};

}  // namespace zvtest
