#include "framework/content/HttpExchange.h"

namespace zv {

std::shared_ptr<HttpExchange> HttpExchange::start(platform::UrlRequest request, Completion completion) {
  // Someone waits on every exchange (a sign-in page, a post being sent).
  if (request.deadline <= platform::Duration(0)) request.deadline = kDefaultDeadline;
  auto exchange = std::make_shared<HttpExchange>();
  exchange->completion_ = std::move(completion);
  exchange->self_ = exchange;
  exchange->connection_ = platform::UrlConnection::start(std::move(request), exchange);
  return exchange;
}

void HttpExchange::cancel() {
  if (connection_) connection_->cancel();
  completion_ = nullptr;
  self_.reset();
}

void HttpExchange::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  result_.response = response;
  result_.body.clear();
}

void HttpExchange::didReceiveData(platform::UrlConnection&, const platform::Data& data) { result_.body += data; }

void HttpExchange::didFinishLoading(platform::UrlConnection&) { finish(); }

void HttpExchange::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  result_.error = error;
  finish();
}

void HttpExchange::finish() {
  auto keep = std::move(self_);
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(result_);
}

}  // namespace zv
