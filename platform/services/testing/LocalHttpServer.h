// A real HTTP server on 127.0.0.1 for the services' tests: routes are added
// before start(); it runs on its own thread until the object goes.
#pragma once
#include <httplib.h>

#include <string>
#include <thread>

namespace servicestest {

class LocalHttpServer {
 public:
  LocalHttpServer() = default;
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& routes() { return server_; }
  // Serves a fixed body with a content type (and status).
  void serve(const std::string& path, std::string body, std::string contentType = "application/octet-stream",
             int status = 200);
  void start();
  std::string url(const std::string& path) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace servicestest
