#include "framework/content/HttpExchange.h"

#include <mutex>
#include <set>

namespace zv {
namespace {

// Exchanges under way are held here until they end: the connection holds its
// delegate weakly, and one still under way when the process ends (a test
// whose loop was reset before the reply came) stays reachable instead of
// holding itself in a cycle.
struct UnderWay {
  std::mutex mutex;
  std::set<std::shared_ptr<HttpExchange>> exchanges;
};
UnderWay& underWay() {
  static auto* held = new UnderWay();  // outlives every exchange at exit
  return *held;
}
void hold(const std::shared_ptr<HttpExchange>& exchange) {
  std::lock_guard lock(underWay().mutex);
  underWay().exchanges.insert(exchange);
}
std::shared_ptr<HttpExchange> release(HttpExchange* exchange) {
  std::lock_guard lock(underWay().mutex);
  for (auto it = underWay().exchanges.begin(); it != underWay().exchanges.end(); ++it) {
    if (it->get() != exchange) continue;
    auto kept = *it;
    underWay().exchanges.erase(it);
    return kept;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<HttpExchange> HttpExchange::start(platform::UrlRequest request, Completion completion) {
  // Someone waits on every exchange (a sign-in page, a post being sent).
  if (request.deadline <= platform::Duration(0)) request.deadline = kDefaultDeadline;
  auto exchange = std::make_shared<HttpExchange>();
  exchange->completion_ = std::move(completion);
  hold(exchange);
  exchange->connection_ = platform::UrlConnection::start(std::move(request), exchange);
  return exchange;
}

void HttpExchange::cancel() {
  if (connection_) connection_->cancel();
  completion_ = nullptr;
  auto gone = release(this);
}

void HttpExchange::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  result_.response = response;
  result_.body.clear();
}

void HttpExchange::didReceiveData(platform::UrlConnection&, const platform::Data& data) { result_.body += data; }

void HttpExchange::didFinishLoading(platform::UrlConnection& connection) {
  std::optional<platform::Value> parsed;
  if (connection.takeJsonBody(parsed)) result_.json = std::make_shared<std::optional<platform::Value>>(std::move(parsed));
  finish();
}

void HttpExchange::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  result_.error = error;
  finish();
}

void HttpExchange::finish() {
  auto keep = release(this);
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(result_);
}

}  // namespace zv
