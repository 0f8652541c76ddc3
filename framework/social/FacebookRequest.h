// One Graph API request in flight: its path, method and parameters, and the
// delegate that hears its outcome (weak). Made and kept by FacebookClient
// until it has answered.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/content/HttpExchange.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {
class Image;
}

namespace zv {

class FacebookRequest;

inline const char* const kFacebookErrorDomain = "Facebook";

class FacebookRequestDelegate {
 public:
  virtual ~FacebookRequestDelegate() = default;
  // result: the parsed JSON reply.
  virtual void requestDidLoad(FacebookRequest&, const platform::Value& result) { (void)result; }
  virtual void requestDidFailWithError(FacebookRequest&, const platform::Error& error) { (void)error; }
};

// A parameter is a text, or an image sent as a file (a photo upload).
struct GraphParam {
  std::string text;
  std::shared_ptr<platform::Image> image;
};
using GraphParams = std::map<std::string, GraphParam>;

class FacebookRequest {
 public:
  FacebookRequest(std::string graphPath, GraphParams params, std::string httpMethod,
                  std::weak_ptr<FacebookRequestDelegate> delegate);

  const std::string& graphPath() const { return graphPath_; }
  const std::string& httpMethod() const { return httpMethod_; }
  const GraphParams& params() const { return params_; }

  // The HTTP request for graphBase ("https://graph.facebook.com") with the
  // access token added; POSTs carrying an image go as multipart/form-data.
  platform::UrlRequest urlRequest(const std::string& graphBase, const std::string& accessToken) const;
  // Hands the reply to the delegate: a JSON reply without "error" and with
  // a success status loads, anything else fails.
  void deliver(const HttpResult& result);
  void cancel();
  void setExchange(std::shared_ptr<HttpExchange> exchange) { exchange_ = std::move(exchange); }

 private:
  std::string graphPath_;
  GraphParams params_;
  std::string httpMethod_;
  std::weak_ptr<FacebookRequestDelegate> delegate_;
  std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace zv
