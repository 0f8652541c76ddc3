// The Express Checkout client: SetExpressCheckout, GetExpressCheckoutDetails
// and DoExpressCheckoutPayment as SOAP envelopes (API version 60.0) to the
// merchant API, and the address of the buyer's checkout page for the last
// token. One process-wide client, as the payment library is.
//
// The merchant's API credentials are kept in memory only, are written into
// nothing but the envelope, and the envelope goes only to an https endpoint
// (the connection verifies the peer): a request to any other address fails
// before anything is sent. Nothing here logs a request or a reply.
//
// Each request has one reply, delivered to its delegate on the main loop; a
// new request cancels one still running, whose delegate then hears nothing.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/payment/PayPal.h"

namespace platform {

// Amounts are decimal texts with two places ("8.80").
struct ExpressCheckoutItem {
  std::string name;
  std::string amount;
  long long quantity = 1;
  std::optional<std::string> description;
};

struct ExpressCheckoutPaymentDetails {
  std::string orderTotal, itemTotal, shippingTotal, taxTotal;
  std::string orderDescription, noteText;
  std::vector<ExpressCheckoutItem> items;
};

struct SetExpressCheckoutRequest {
  std::string returnURL, cancelURL;
  int noShipping = 0;
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
};

struct GetExpressCheckoutDetailsResponse {
  std::string token;
  std::string payerID;  // PayerInfo/PayerID; empty when the buyer has not approved
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
};

struct DoExpressCheckoutPaymentRequest {
  std::string token;  // empty: the last SetExpressCheckout's
  std::string payerID;
  std::string paymentAction = "Sale";
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
};

struct ExpressCheckoutPaymentInfo {
  std::string transactionID;
};

struct DoExpressCheckoutPaymentResponse {
  std::vector<ExpressCheckoutPaymentInfo> paymentInfo;
};

class ExpressCheckoutDelegate {
 public:
  virtual ~ExpressCheckoutDelegate() = default;
  // The transfer failed (no connection, a refused peer, an error status, a
  // reply that is no envelope).
  virtual void expressCheckoutFailed(const Error& error) = 0;
  // nullopt: PayPal's answer carried no token.
  virtual void setExpressCheckoutFinished(const std::optional<std::string>& token) { (void)token; }
  virtual void getExpressCheckoutDetailsFinished(const GetExpressCheckoutDetailsResponse& response) { (void)response; }
  virtual void doExpressCheckoutPaymentFinished(const DoExpressCheckoutPaymentResponse& response) { (void)response; }
};

class ExpressCheckout {
 public:
  static constexpr const char* kVersion = "60.0";
  // The addresses of one environment: the SOAP endpoint and the base of the
  // web checkout page (scheme and host, "/cgi-bin/webscr" follows).
  struct Endpoints {
    std::string api;
    std::string web;
  };

  static ExpressCheckout& sharedPayPalECInstance();
  // Where each environment is reached (settings; tests and the demo point
  // both at the stand-in's imitation).
  static void setEndpoints(PayPalEnvironment environment, Endpoints endpoints);
  static Endpoints endpoints(PayPalEnvironment environment);
  // Forgets credentials, tokens and endpoints (tests).
  static void reset();

  void setCredentials(const std::string& username, const std::string& password, const std::string& signature);
  bool hasCredentials() const { return !username_.empty() && !password_.empty() && !signature_.empty(); }
  std::string currencyCode;
  // 1: the buyer commits on PayPal's page ("commit"); else "continue".
  int userAction = 0;
  std::string deviceReferenceToken;
  // The environment follows the payment library's.
  PayPalEnvironment environment() const;

  void setExpressCheckout(const SetExpressCheckoutRequest& request,
                          const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  // token empty: the last SetExpressCheckout's.
  void getExpressCheckoutDetails(const std::string& token, const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  void doExpressCheckoutPayment(const DoExpressCheckoutPaymentRequest& request,
                                const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  // A delegate that goes away stops hearing of the request it sent.
  void detachDelegate(const ExpressCheckoutDelegate* delegate);

  const std::string& lastToken() const { return token_; }
  // The checkout page for the last token; empty without one.
  std::string redirectURL() const;

  // The envelopes as sent (tests read them through the stand-in too).
  std::string setExpressCheckoutEnvelope(const SetExpressCheckoutRequest& request) const;
  std::string getExpressCheckoutDetailsEnvelope(const std::string& token) const;
  std::string doExpressCheckoutPaymentEnvelope(const DoExpressCheckoutPaymentRequest& request) const;

  enum class Operation { Set, Get, Do };
  struct Exchange;
  // What a reply to operation says: the token of Set (none when it carried
  // none), the details of Get, the payment of Do; nullopt when the body is
  // no SOAP envelope.
  struct Reply {
    std::optional<std::string> token;
    GetExpressCheckoutDetailsResponse details;
    DoExpressCheckoutPaymentResponse payment;
  };
  static std::optional<Reply> readReply(Operation operation, const Data& body);

 private:
  void send(Operation operation, const std::string& envelope, const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  void replied(Exchange& exchange, int status, const Data& body);
  void failed(Exchange& exchange, const Error& error);

  std::string username_, password_, signature_;
  std::string token_;
  std::shared_ptr<Exchange> exchange_;
};

}  // namespace platform
