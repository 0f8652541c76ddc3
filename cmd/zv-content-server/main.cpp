// zv-content-server: the stand-in content server on its own, for running the
// app against it by hand. Serves until interrupted.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "server/ContentServer.h"

namespace {

// Runs a local content server from the command line. main reads option and value pairs into the
// server options, blocks the stop signals, starts the server, prints the addresses it got and then
// waits in sigwait until SIGINT or SIGTERM, when it stops the server. Bad arguments end with exit
// code 2 and a failed start with 1, so a script can tell them apart.
int usage() {
  std::cerr << "usage: zv-content-server [--fixtures DIR] [--port N] [--https-port N] [--cert-dir DIR]\n"
               "  --fixtures DIR   fixture root (default: the source tree's server/fixtures)\n"
               "  --port N         HTTP port, 0 for any free one (default 0)\n"
               "  --https-port N   HTTPS port, 0 for any free one (default 0); needs --cert-dir\n"
               "  --cert-dir DIR   where the certificate authority's ca.pem is written; enables HTTPS\n";
  return 2;
}

// The end pointer must reach the terminator, so "80x" is refused, as are empty text and numbers
// outside 0 to 65535. strtol clamps a number too big for long, which then fails the range check.
std::optional<int> portArgument(const std::string& text) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > 65535) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  zvserver::ServerOptions options;
  bool httpsPortGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(), 0;
    // Each option below takes a value, so one standing last on its own is an error.
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (arg == "--fixtures") {
      options.fixturesDir = value;
    } else if (arg == "--cert-dir") {
      options.certDir = value;
    } else if (arg == "--port" || arg == "--https-port") {
      auto port = portArgument(value);
      if (!port) {
        std::cerr << "zv-content-server: bad port \"" << value << "\"\n";
        return 2;
      }
      (arg == "--port" ? options.port : options.httpsPort) = *port;
      httpsPortGiven = httpsPortGiven || arg == "--https-port";
    } else {
      return usage();
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (httpsPortGiven && options.certDir.empty()) {
    std::cerr << "zv-content-server: --https-port needs --cert-dir\n";
    return 2;
  }

  // Blocked before the listener threads start, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  zvserver::ContentServer server(options);
  if (!server.start()) {
    std::cerr << "zv-content-server: " << server.startError() << "\n";
    return 1;
  }
  std::cout << "fixtures " << options.fixturesDir.string() << "\n";
  std::cout << "http " << server.baseUrl() << "\n";
  if (server.httpsPort() != 0) {
    std::cout << "https " << server.httpsBaseUrl() << "\n";
    std::cout << "ca " << server.caFile().string() << "\n";
  }
  // The process now waits, so a reader on a pipe would otherwise not see the addresses yet.
  std::cout.flush();

  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
