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
// new request cancels one still running, whose delegate then hears nothing
// when it asked again itself, and a failure (cancelled) when another asker
// took its place, except a payment (DoExpressCheckoutPayment): that one is
// never cancelled, and a request sent meanwhile fails at once.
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
  // An answer's OrderTotal currencyID (a request is in the client's currency).
  std::string currency;
  // The merchant's own id of the order (InvoiceID; none when empty): sent
  // with Set and Do, so that the payment can be found by it once its token
  // has expired.
  std::string invoiceID;
};

struct SetExpressCheckoutRequest {
  std::string returnURL, cancelURL;
  int noShipping = 0;
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
};

// What every answer says of itself: Ack ("Success", "SuccessWithWarning",
// "Failure", "FailureWithWarning") and the first error's code and message.
struct ExpressCheckoutAnswer {
  std::string ack;
  std::string errorCode, errorMessage;
  // Only the two documented successes; a missing Ack is none.
  bool succeeded() const { return ack == "Success" || ack == "SuccessWithWarning"; }
};

struct GetExpressCheckoutDetailsResponse : ExpressCheckoutAnswer {
  std::string token;
  std::string payerID;  // PayerInfo/PayerID; empty when the buyer has not approved
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
  // CheckoutStatus ("PaymentActionNotInitiated", "PaymentActionFailed",
  // "PaymentActionInProgress", "PaymentActionCompleted") and the first
  // payment's TransactionId once one was made: how a payment whose answer
  // was lost is looked up.
  std::string checkoutStatus;
  std::string transactionID;
};

struct DoExpressCheckoutPaymentRequest {
  std::string token;  // empty: the last SetExpressCheckout's
  std::string payerID;
  std::string paymentAction = "Sale";
  std::vector<ExpressCheckoutPaymentDetails> paymentDetails;
};

struct ExpressCheckoutPaymentInfo {
  std::string transactionID;
  std::string paymentStatus;  // "Completed", "Pending", "Denied", "Failed" ...
  // What the service says it took: GrossAmount and its currencyID.
  std::string grossAmount, currency;
};

// What a payment's answer means for the buyer.
enum class ExpressCheckoutOutcome {
  Paid,      // the service took the money
  Refused,   // it did not: the buyer may pay again
  NotKnown,  // not yet decided (pending) or the answer was lost: look it up, never pay again blindly
};

struct DoExpressCheckoutPaymentResponse : ExpressCheckoutAnswer {
  std::vector<ExpressCheckoutPaymentInfo> paymentInfo;
  // Paid only with a successful Ack, a transaction id and a status the
  // service documents as taken ("Completed", "Processed",
  // "Completed-Funds-Held"); "Pending" and "In-Progress" are not known yet;
  // everything else (a failure Ack even with a transaction id, "Denied",
  // "Failed", no status) is refused.
  ExpressCheckoutOutcome outcome() const;
};

// The lookup of a payment by its token (GetExpressCheckoutDetails'
// CheckoutStatus): Paid when completed with a transaction id, Refused when
// the payment was never made or failed, otherwise NotKnown. Completed says
// the payment was made, not that the money was taken (a pending e-cheque
// completes it too): its transaction's status says that
// (getTransactionDetails).
ExpressCheckoutOutcome checkoutOutcome(const GetExpressCheckoutDetailsResponse& response);

// What GetTransactionDetails says of a payment's transaction.
struct TransactionDetailsResponse : ExpressCheckoutAnswer {
  std::string transactionID;
  std::string paymentStatus;
  // Paid only for the statuses documented as taken, NotKnown while pending
  // or without a readable answer, Refused for those documented as not
  // (denied, failed, voided, reversed, refunded, expired).
  ExpressCheckoutOutcome outcome() const;
};

// One transaction a TransactionSearch found.
struct ExpressCheckoutFoundTransaction {
  std::string transactionID, status, grossAmount, currency;
};

// What TransactionSearch by an invoice id answered: the transactions made
// with that invoice (none: no payment was made with it).
struct TransactionSearchResponse : ExpressCheckoutAnswer {
  // What they say of a payment is the settlement's to read (PaymentSettlement::ofSearch).
  std::vector<ExpressCheckoutFoundTransaction> transactions;
};

// The error GetExpressCheckoutDetails answers for a token past its life:
// the checkout can no longer say what became of its payment.
inline constexpr const char* kExpiredTokenError = "10411";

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
  virtual void getTransactionDetailsFinished(const TransactionDetailsResponse& response) { (void)response; }
  virtual void transactionSearchFinished(const TransactionSearchResponse& response) { (void)response; }
};

class ExpressCheckout {
 public:
  static constexpr const char* kVersion = "60.0";
  // Every request ends by then, however steadily its answer trickles.
  static constexpr double kDeadlineSeconds = 60;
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
  // The status of a payment's transaction.
  void getTransactionDetails(const std::string& transactionID, const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  // The transactions made with invoiceID since startDate ("2026-12-17T10:00:00Z").
  void transactionSearch(const std::string& invoiceID, const std::string& startDate,
                         const std::weak_ptr<ExpressCheckoutDelegate>& delegate);
  // A delegate that goes away stops hearing of the request it sent.
  void detachDelegate(const ExpressCheckoutDelegate* delegate);

  const std::string& lastToken() const { return token_; }
  // A DoExpressCheckoutPayment has been sent and not answered.
  bool paymentUnderWay() const;
  // The checkout page for the last token; empty without one.
  std::string redirectURL() const;

  // The envelopes as sent (tests read them through the stand-in too).
  std::string setExpressCheckoutEnvelope(const SetExpressCheckoutRequest& request) const;
  std::string getExpressCheckoutDetailsEnvelope(const std::string& token) const;
  std::string doExpressCheckoutPaymentEnvelope(const DoExpressCheckoutPaymentRequest& request) const;
  std::string getTransactionDetailsEnvelope(const std::string& transactionID) const;
  std::string transactionSearchEnvelope(const std::string& invoiceID, const std::string& startDate) const;

  enum class Operation { Set, Get, Do, Status, Search };
  struct Exchange;
  // What a reply to operation says: the token of Set (none when it carried
  // none), the details of Get, the payment of Do; nullopt when the body is
  // no SOAP envelope.
  struct Reply {
    std::optional<std::string> token;
    GetExpressCheckoutDetailsResponse details;
    DoExpressCheckoutPaymentResponse payment;
    TransactionDetailsResponse transaction;
    TransactionSearchResponse search;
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
