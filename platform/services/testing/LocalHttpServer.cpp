#include "platform/services/testing/LocalHttpServer.h"

namespace servicestest {

LocalHttpServer::~LocalHttpServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::serve(const std::string& path, std::string body, std::string contentType, int status) {
  server_.Get(path, [body = std::move(body), contentType = std::move(contentType), status](
                        const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, contentType);
  });
}

void LocalHttpServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  // The socket already listens after the bind; the thread only accepts.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace servicestest
