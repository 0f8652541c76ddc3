// One HTTP request whose whole reply (or failure) is handed to a callback on
// the main run loop. The exchange keeps itself alive until it has answered
// or is cancelled, so the social clients need not hold their calls; their
// callbacks capture weak links to themselves.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"

namespace zv {

struct HttpResult {
  std::optional<platform::UrlResponse> response;
  platform::Data body;
  std::optional<platform::Error> error;  // transport failure; an HTTP error status is not one
  // With the request's parseJsonBody and a finished transfer: the body as
  // parsed off the main thread (nullopt: not JSON). Shared, so that the one
  // the completion hands it to can take it from a const result.
  std::shared_ptr<std::optional<platform::Value>> json;

  int status() const { return response ? response->statusCode : 0; }
  bool succeeded() const { return !error && platform::isSuccessStatus(status()); }
};

class HttpExchange : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<HttpExchange> {
 public:
  using Completion = std::function<void(const HttpResult&)>;
  // The deadline of a request that sets none.
  static constexpr platform::Duration kDefaultDeadline{60.0};
  static std::shared_ptr<HttpExchange> start(platform::UrlRequest request, Completion completion);
  // No callback follows.
  void cancel();

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

  HttpExchange() = default;

 private:
  void finish();
  std::shared_ptr<platform::UrlConnection> connection_;
  Completion completion_;
  HttpResult result_;
};

}  // namespace zv
