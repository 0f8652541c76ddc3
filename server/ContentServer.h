// The stand-in content server: answers the app's /iphone/<name>.php requests
// from fixture folders chosen by app code, serves static files and the
// strings bundle, imitates outside services under mounted prefixes, records
// every request and plays injected faults. Tests and the runner own one each
// and start it in-process on 127.0.0.1; its listeners run on their own threads.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Fault.h"
#include "server/RecordedRequest.h"
#include "server/Reply.h"

namespace zvserver {

// server/fixtures/ of the source tree this was built from.
std::filesystem::path defaultFixturesDir();

struct ServerOptions {
  std::filesystem::path fixturesDir = defaultFixturesDir();
  // Where the throw-away authority's ca.pem is written; empty: no HTTPS listener.
  std::filesystem::path certDir;
  std::string host = "127.0.0.1";
  int port = 0;       // 0: any free port
  int httpsPort = 0;  // 0: any free port
};

class ContentServer {
 public:
  explicit ContentServer(ServerOptions options = {});
  ~ContentServer();  // stops
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Binds and starts serving; false, with the reason in startError(), when
  // a port cannot be bound or the certificates cannot be made.
  bool start();
  const std::string& startError() const;
  // Waits for requests in progress (a delay is cut short). Safe to call twice.
  void stop();
  bool isRunning() const;

  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"
  int httpsPort() const;        // 0 without HTTPS
  std::string httpsBaseUrl() const;
  std::filesystem::path caFile() const;  // empty without HTTPS

  // Every request received so far, in arrival order (also those a fault
  // answered). Thread-safe.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  void clearLog();

  // path: the exact request path, such as "/iphone/settings.php". Replaces
  // an earlier fault of the path.
  void setFault(const std::string& path, Fault fault);
  void clearFaults();

  // Answers every request under prefix (such as "/graph") from the fixture
  // folder dir, the rest of the path naming the resource.
  void mount(const std::string& prefix, const std::filesystem::path& dir);
  // Answers later requests from another fixtures folder.
  void setFixturesDir(const std::filesystem::path& dir);

  // A test's own answer for requests under prefix (the path itself or below
  // it; the longest prefix wins), asked after faults and before fixtures and
  // mounts. nullopt hands the request on to them. Runs on the server's
  // threads, so it must guard what it shares with the test.
  using RequestHandler = std::function<std::optional<Reply>(const RecordedRequest&)>;
  void setHandler(const std::string& prefix, RequestHandler handler);
  void clearHandlers();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zvserver
