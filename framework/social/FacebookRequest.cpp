/*
 * Turns one Graph call into an HTTP request, and its reply into a load or a failure for the
 * delegate. urlRequest puts the parameters in the query for a GET, in a form body for other
 * methods, or in a multipart body when one of them is an image. deliver then sorts the reply by
 * transport error, JSON, "error" member and status, in that order.
 */
#include "framework/social/FacebookRequest.h"

#include "framework/content/MultipartFormBody.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

namespace zv {
namespace {

constexpr const char* kBoundary = "zvGraphFormBoundary7MA4YWxkTrZu0gW";

platform::Error facebookError(int code, std::string message) {
  return {kFacebookErrorDomain, code, std::move(message)};
}

}  // namespace

FacebookRequest::FacebookRequest(std::string graphPath, GraphParams params, std::string httpMethod,
                                 std::weak_ptr<FacebookRequestDelegate> delegate)
    : graphPath_(std::move(graphPath)),
      params_(std::move(params)),
      httpMethod_(std::move(httpMethod)),
      delegate_(std::move(delegate)) {}

platform::UrlRequest FacebookRequest::urlRequest(const std::string& graphBase, const std::string& accessToken) const {
  std::string base = graphBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string path = graphPath_;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);

  // Works on a copy, so the token never enters params_. "format" replaces a caller's entry of that
  // name, and so does "access_token" when a token is given.
  GraphParams all = params_;
  all["format"] = {"json", nullptr};
  if (!accessToken.empty()) all["access_token"] = {accessToken, nullptr};

  platform::UrlRequest request;
  request.method = httpMethod_;
  request.url = base + "/" + path;
  bool hasImage = std::any_of(all.begin(), all.end(), [](const auto& p) { return p.second.image != nullptr; });
  if (httpMethod_ == "GET") {
    std::vector<std::pair<std::string, std::string>> query;
    // Only texts fit in a query, so the picture of an image parameter is not sent with a GET.
    for (const auto& [name, value] : all) query.emplace_back(name, value.text);
    request.url += "?" + platform::buildQuery(query);
  } else if (!hasImage) {
    std::vector<std::pair<std::string, std::string>> form;
    for (const auto& [name, value] : all) form.emplace_back(name, value.text);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = platform::buildQuery(form);
  } else {
    // A text or picture that holds the boundary gets another one.
    std::vector<std::string> pictures;
    // Encoded once, in the map's order. The body loop walks the same map, so its picture counter
    // meets each image's own data.
    for (const auto& [name, value] : all)
      if (value.image) pictures.push_back(value.image->pngData());
    // These views point into pictures and all, so neither may change until the boundary is chosen.
    std::vector<std::string_view> parts(pictures.begin(), pictures.end());
    for (const auto& [name, value] : all) parts.push_back(value.text);
    const std::string boundary = MultipartFormBody::unusedBoundary(kBoundary, parts);
    std::string body;
    std::size_t picture = 0;
    for (const auto& [name, value] : all) {
      body += "--" + boundary + "\r\n";
      if (value.image) {
        body += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name + ".png\"\r\n";
        body += "Content-Type: image/png\r\n\r\n" + pictures[picture++] + "\r\n";
      } else {
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.text + "\r\n";
      }
    }
    // The two dashes after the last boundary mark the end of the multipart body.
    body += "--" + boundary + "--\r\n";
    request.setHeader("Content-Type", MultipartFormBody::contentType(boundary));
    request.body = std::move(body);
  }
  return request;
}

void FacebookRequest::deliver(const HttpResult& result) {
  exchange_.reset();
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (result.error) {
    delegate->requestDidFailWithError(*this, *result.error);
    return;
  }
  // Parsed before the status is checked, so that the service's own message in a refused reply, say
  // a 400, reaches the delegate. A reply that is not JSON fails even with status 200.
  auto json = platform::parseJson(result.body);
  if (!json) {
    delegate->requestDidFailWithError(*this, facebookError(result.status(), "The reply is not JSON"));
    return;
  }
  if (const platform::Value* error = platform::find(*json, "error")) {
    std::string message = platform::stringValue(*error, "message");
    int code = static_cast<int>(platform::intValue(*error, "code"));
    // A code of zero gives way to the HTTP status: code 190 stays 190, while 0 with status 400 is
    // reported as 400.
    delegate->requestDidFailWithError(
        *this, facebookError(code ? code : result.status(), message.empty() ? "The request was refused" : message));
    return;
  }
  if (!platform::isSuccessStatus(result.status())) {
    delegate->requestDidFailWithError(*this, facebookError(result.status(), "The request was refused"));
    return;
  }
  delegate->requestDidLoad(*this, *json);
}

// Tells the delegate nothing itself, and may be called again, as exchange_ is then null.
void FacebookRequest::cancel() {
  if (exchange_) exchange_->cancel();
  exchange_.reset();
}

}  // namespace zv
