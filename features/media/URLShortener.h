// The link shortener client: one GET of the service's "/v3/shorten" (plain
// text reply) turns a long address into a short one, reported once to the
// delegate. The service's base address, login and key are settings
// (SocialSettings); the request address carries the key, so it is never
// logged. The caller need not keep the client: a running request keeps it
// alive until it has reported.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"

namespace zv {

class URLShortener;

class URLShortenerDelegate {
 public:
  virtual ~URLShortenerDelegate() = default;
  virtual void shortenerDidSucceedWithShortenedURL(URLShortener& shortener, const std::string& shortURL) = 0;
  virtual void shortenerDidFailWithStatusCode(URLShortener& shortener, int statusCode) = 0;
  virtual void shortenerDidFailWithError(URLShortener& shortener, const platform::Error& error) = 0;
};

struct URLShortenerCredentials {
  std::string login;
  std::string key;
};

class URLShortener : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<URLShortener> {
 public:
  static constexpr platform::Duration kTimeout{30.0};
  // A reply longer than this is no short address.
  static constexpr std::uint64_t kMaxReplyBytes = 64 * 1024;

  // Held weakly: a screen that closed meanwhile hears nothing.
  std::weak_ptr<URLShortenerDelegate> delegate;
  URLShortenerCredentials credentials;
  std::string url;

  // Starts the request; does nothing while one runs. Without an https
  // service address (or with a long address that is no http(s) address) it fails
  // at once, on the next turn of the main loop, as a transport failure.
  void execute();
  bool isRunning() const { return self_ != nullptr; }
  // The request address for a long address, login and key under the base.
  static std::string requestAddress(const std::string& base, const URLShortenerCredentials& credentials,
                                    const std::string& longURL);
  // The short address a 200 reply's text names: line breaks trimmed at both
  // ends; nothing unless it is an http(s) address.
  static std::optional<std::string> shortAddressFromReply(const platform::Data& body);

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 private:
  void reportFailure(const platform::Error& error);
  void finish();
  std::shared_ptr<URLShortener> self_;
  std::shared_ptr<platform::UrlConnection> connection_;
  int statusCode_ = 0;
  platform::Data reply_;
};

}  // namespace zv
