/*
 * Builds an HTTP request, runs it on a platform connection and passes the outcome to a weakly held
 * delegate. sendRequestTo goes through buildRequest to startConnection, and the connection then
 * calls back with a response, pieces of data, and an end or an error. The pieces gather in
 * receivedData, which the next response clears, not the next start.
 */
#include "features/news/Wrapper.h"

#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace zv {

// With q=jazz and n=5 a GET to U becomes "U?q=jazz&n=5"; with the API name "find" and only q=jazz
// it becomes "U?find&q=jazz". Without parameters the API name is ignored.
platform::UrlRequest Wrapper::buildRequest(const std::string& url, const std::string& verb,
                                           const std::optional<Parameters>& parameters,
                                           const std::optional<std::string>& apiName) {
  std::string params;
  if (parameters) {
    if (apiName) params = "?" + *apiName + "&";
    for (const auto& [key, value] : *parameters)
      params += platform::percentEncodeQueryComponent(key) + "=" + platform::percentEncodeQueryComponent(value) + "&";
    // Drops the "&" left after the last pair, or after the API name when the list is empty.
    if (!params.empty()) params.pop_back();
  }
  platform::UrlRequest request;
  request.method = verb;
  request.url = url;
  if (verb == "POST" || verb == "PUT") {
    request.body = params;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  } else {
    if (parameters) request.url += apiName ? params : "?" + params;
    request.setHeader("Content-Type", "text/html; charset=utf-8");
  }
  request.setHeader("Accept", "text/html");
  request.setHeader("Cache-Control", "no-cache");
  request.setHeader("Pragma", "no-cache");
  request.setHeader("Connection", "close");
  request.timeout = platform::Duration(60.0);
  // A reply trickled a byte at a time never trips the idle time-out.
  request.deadline = kDeadline;
  return request;
}

void Wrapper::sendRequestTo(const std::string& url, const std::string& verb,
                            const std::optional<Parameters>& parameters, const std::optional<std::string>& apiName) {
  auto request = buildRequest(url, verb, parameters, apiName);
  request.setHeader("Accept", mimeType);
  startConnection(request);
}

void Wrapper::startConnection(const platform::UrlRequest& request) {
  cancelConnection();
  statusCode = 0;
  if (!platform::Url::parse(request.url)) {
    // An address that cannot be opened (no base address set, say).
    platform::Error error{kErrorDomain, 1, "Could not open connection"};
    if (auto d = delegate.lock()) d->wrapperDidFailWithError(*this, error);
    return;
  }
  // The connection gets a weak reference, so the Wrapper must be owned by a shared_ptr for the
  // callbacks to reach it.
  conn_ = platform::UrlConnection::start(request, weak_from_this());
}

void Wrapper::cancelConnection() {
  if (conn_) conn_->cancel();
  conn_.reset();
}

std::optional<std::string> Wrapper::responseAsText() const {
  if (!platform::isUtf8(receivedData)) return std::nullopt;
  return receivedData;
}

// A status other than 200 is reported but does not stop the load: the body is still collected and
// handed on at the end.
void Wrapper::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  statusCode = response.statusCode;
  if (response.statusCode != 200)
    if (auto d = delegate.lock()) d->wrapperDidReceiveStatusCode(*this, response.statusCode);
  receivedData.clear();
}

void Wrapper::didReceiveData(platform::UrlConnection&, const platform::Data& data) { receivedData += data; }

void Wrapper::didFinishLoading(platform::UrlConnection&) {
  // Dropped before the delegate is called, so isRunning() is already false there and a request
  // started from the callback is not cancelled afterwards.
  cancelConnection();
  if (auto d = delegate.lock()) d->wrapperDidRetrieveData(*this, receivedData);
}

void Wrapper::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  cancelConnection();
  if (auto d = delegate.lock()) d->wrapperDidFailWithError(*this, error);
}

}  // namespace zv
