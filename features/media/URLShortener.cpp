/*
 * Sends one shortening request and turns its outcome into a single delegate call. While a request
 * runs, the client owns itself through self_, which also serves as the running flag. Response,
 * data and finish callbacks gather the status and text; finish() then drops the connection, the
 * text and that self-ownership before the delegate hears the result. A request that can't be sent
 * reports through the same failure path, one loop turn later.
 */
#include "features/media/URLShortener.h"

#include "framework/social/SocialSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace zv {
namespace {

bool isWebAddress(const std::string& text) {
  auto parsed = platform::Url::parse(text);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

}  // namespace

std::string URLShortener::requestAddress(const std::string& base, const URLShortenerCredentials& credentials,
                                         const std::string& longURL) {
  // Slashes at the end of the base are dropped, so "base//" and "base" both lead to
  // "base/v3/shorten".
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  // Encoding keeps an '&' or '#' inside the long address from ending the uri value early.
  return root + "/v3/shorten?login=" + platform::percentEncodeQueryComponent(credentials.login) +
         "&apiKey=" + platform::percentEncodeQueryComponent(credentials.key) +
         "&uri=" + platform::percentEncodeQueryComponent(longURL) + "&format=txt";
}

std::optional<std::string> URLShortener::shortAddressFromReply(const platform::Data& body) {
  // Only line breaks are trimmed. A space at either end stays in the text and makes the check
  // below refuse it.
  std::size_t first = body.find_first_not_of("\r\n");
  if (first == std::string::npos) return std::nullopt;
  std::size_t last = body.find_last_not_of("\r\n");
  std::string text = body.substr(first, last - first + 1);
  for (unsigned char c : text)
    if (c < 0x21 || c > 0x7e) return std::nullopt;  // ASCII without spaces, as an address is
  if (!isWebAddress(text)) return std::nullopt;
  return text;
}

void URLShortener::execute() {
  if (self_) return;
  // The client must already be owned by a shared_ptr here, or shared_from_this() throws.
  self_ = shared_from_this();
  reply_.clear();
  statusCode_ = 0;
  const std::string base = SocialSettings::shared().shortenerBaseURL;
  // The address carries the account's key, so it only goes out encrypted.
  if (platform::Url::parse(base).value_or(platform::Url{}).scheme != "https" || !isWebAddress(url)) {
    std::weak_ptr<URLShortener> weak = weak_from_this();
    // Posted rather than called directly, so the delegate is not called from inside execute().
    // Until the task runs, self_ keeps the client alive and isRunning() true.
    platform::RunLoop::main().post([weak] {
      auto self = weak.lock();
      if (!self || !self->self_) return;
      self->reportFailure(
          platform::Error{platform::kUrlErrorDomain, platform::kUrlErrorBadURL, "no link shortener address"});
    });
    return;
  }
  platform::UrlRequest request;
  request.url = requestAddress(base, credentials, url);
  request.timeout = kTimeout;
  request.deadline = kTimeout;
  request.maxBodyBytes = kMaxReplyBytes;
  request.setHeader("Cache-Control", "no-cache");
  // The client owns the connection and hands itself over weakly, so the two don't keep each other
  // alive.
  connection_ = platform::UrlConnection::start(std::move(request), weak_from_this());
}

void URLShortener::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  statusCode_ = response.statusCode;
  reply_.clear();
}

void URLShortener::didReceiveData(platform::UrlConnection&, const platform::Data& data) { reply_ += data; }

void URLShortener::didFinishLoading(platform::UrlConnection&) {
  // finish() may drop the last other reference to this client; the local one keeps *this valid
  // through the delegate call.
  auto keep = self_;
  auto d = delegate.lock();
  int status = statusCode_;
  // Must be read before finish(), which empties reply_. Only status 200 has its text looked at; a
  // 204, for instance, is reported as a status.
  auto shortURL = status == 200 ? shortAddressFromReply(reply_) : std::nullopt;
  finish();
  if (!d) return;
  if (status != 200)
    d->shortenerDidFailWithStatusCode(*this, status);
  else if (shortURL)
    d->shortenerDidSucceedWithShortenedURL(*this, *shortURL);
  else
    d->shortenerDidFailWithError(*this, platform::Error{platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse,
                                                        "the reply is no address"});
}

void URLShortener::didFailWithError(platform::UrlConnection&, const platform::Error& error) { reportFailure(error); }

void URLShortener::reportFailure(const platform::Error& error) {
  auto keep = self_;
  auto d = delegate.lock();
  // Finished before reporting, so a delegate sees the client idle and may call execute() again
  // from its callback.
  finish();
  if (d) d->shortenerDidFailWithError(*this, error);
}

// Callers hold their own reference first, since resetting self_ can otherwise destroy the object.
void URLShortener::finish() {
  connection_.reset();
  reply_.clear();
  self_.reset();
}

}  // namespace zv
