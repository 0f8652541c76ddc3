#include "platform/services/testing/LocalHttpServer.h"

#include <chrono>

namespace servicestest {

LocalHttpServer::~LocalHttpServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::serve(const std::string& path, std::string body, std::string contentType, int status) {
  server_.Get(path, [body = std::move(body), contentType = std::move(contentType), status](const httplib::Request&,
                                                                                           httplib::Response& res) {
    res.status = status;
    res.set_content(body, contentType);
  });
}

void LocalHttpServer::start() {
  // One request per connection: a client's idle keep-alive would hold stop() for seconds.
  server_.set_keep_alive_max_count(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() before the thread is running would leave it blocked in accept for good.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace servicestest
