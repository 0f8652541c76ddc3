// Small imitations of the payment services the shop pays through, played
// by the stand-in server for tests and the demo:
//
// - the Express Checkout merchant API (SOAP, POST <prefix>-api/2.0/):
//   SetExpressCheckout hands out a token for the merchant's credentials,
//   GetExpressCheckoutDetails names the payer once the buyer approved on the
//   checkout page, DoExpressCheckoutPayment answers a transaction id for an
//   approved token and its payer. Wrong credentials get a failure envelope.
// - the checkout page (GET <prefix>-web/cgi-bin/webscr?...&token=...): the
//   order's total with "Pay Now" (to the merchant's return address with the
//   token and the payer id) and "Cancel" (to the cancel address).
// - the cart checkout form's pages on their own listener root
//   (/api/checkout/v2/checkoutForm/Merchant/<id>, /view/buy, /m/confirmation).
//
// Every request is recorded by the server as usual.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/ContentServer.h"

namespace zvserver {

class PaymentImitations {
 public:
  static constexpr const char* kPayerID = "STANDINPAYER1";

  struct Merchant {
    std::string username, password, signature;
    // The cart form's merchant id.
    std::string merchantId;
  };

  // Installs the handlers on server; prefix names the Express Checkout's two
  // mounts (<prefix>-api and <prefix>-web).
  PaymentImitations(ContentServer& server, Merchant merchant, std::string prefix = "/paypal");
  PaymentImitations(const PaymentImitations&) = delete;
  PaymentImitations& operator=(const PaymentImitations&) = delete;

  // The SOAP endpoint and the checkout page's base, on the HTTPS listener.
  std::string apiEndpoint() const;
  std::string webBase() const;
  // "127.0.0.1:<port>": the cart form's host.
  std::string checkoutHost() const;

  // What the buyer's account does: named as the payer once approved, and
  // the payment completed (off: the service answers without them).
  std::atomic<bool> namePayer{true};
  std::atomic<bool> completePayment{true};

  // The last cart form post's fields, as posted.
  NameValues lastCartForm() const;

 private:
  std::optional<Reply> api(const RecordedRequest& request);
  std::optional<Reply> web(const RecordedRequest& request);
  std::optional<Reply> cartForm(const RecordedRequest& request);
  std::optional<Reply> buyPage(const RecordedRequest& request);
  std::optional<Reply> confirmation(const RecordedRequest& request);

  struct Checkout {
    std::string returnURL, cancelURL;
    std::string paymentDetails;  // the request's PaymentDetails elements, as sent
    std::string orderTotal;
    bool approved = false;
  };

  ContentServer& server_;
  Merchant merchant_;
  std::string prefix_;
  mutable std::mutex mutex_;
  std::map<std::string, Checkout> checkouts_;
  NameValues lastCartForm_;
  int issued_ = 0;
};

}  // namespace zvserver
