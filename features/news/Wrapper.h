// A small asynchronous HTTP request that calls back a delegate: the news
// search clients' transport. One request at a time; a new one cancels the
// one under way, so only the newest request's reply is handed on.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"

namespace zv {

class Wrapper;

class WrapperDelegate {
 public:
  virtual ~WrapperDelegate() = default;
  virtual void wrapperDidRetrieveData(Wrapper& wrapper, const platform::Data& data) = 0;
  virtual void wrapperDidFailWithError(Wrapper& wrapper, const platform::Error& error) {
    (void)wrapper;
    (void)error;
  }
  virtual void wrapperDidReceiveStatusCode(Wrapper& wrapper, int status) {
    (void)wrapper;
    (void)status;
  }
};

class Wrapper : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<Wrapper> {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  static constexpr const char* kErrorDomain = "Wrapper";
  // However steadily bytes come, a request ends (timed out) after this.
  static constexpr platform::Duration kDeadline{60.0};

  std::string mimeType = "text/html";
  bool asynchronous = true;
  std::weak_ptr<WrapperDelegate> delegate;
  platform::Data receivedData;
  // The last reply's status (0 before one came).
  int statusCode = 0;

  // The request as sent: the parameters form the query (GET and others) or
  // the body (POST, PUT); an API name, even empty, starts the query with
  // "?<name>&".
  static platform::UrlRequest buildRequest(const std::string& url, const std::string& verb,
                                           const std::optional<Parameters>& parameters,
                                           const std::optional<std::string>& apiName);
  void sendRequestTo(const std::string& url, const std::string& verb, const std::optional<Parameters>& parameters,
                     const std::optional<std::string>& apiName);
  void startConnection(const platform::UrlRequest& request);
  void cancelConnection();
  bool isRunning() const { return conn_ != nullptr; }
  // The reply as UTF-8 text; nullopt when it is not valid UTF-8.
  std::optional<std::string> responseAsText() const;

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 private:
  std::shared_ptr<platform::UrlConnection> conn_;
};

}  // namespace zv
