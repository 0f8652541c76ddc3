// Small imitations of the payment services the shop pays through, played
// by the stand-in server for tests and the demo:
//
// - the Express Checkout merchant API (SOAP, POST <prefix>-api/2.0/):
//   SetExpressCheckout hands out a token for the merchant's credentials,
//   GetExpressCheckoutDetails names the payer once the buyer approved on the
//   checkout page, DoExpressCheckoutPayment answers a transaction id for an
//   approved token and its payer, once per token (a second payment of the
//   token is refused as already completed); GetExpressCheckoutDetails also
//   says the checkout's status and its transaction, so a payment whose
//   answer was lost can be looked up. A checkout keeps the InvoiceID it
//   was set up with, and TransactionSearch by InvoiceID finds its payment
//   (once its token has expired, Get and Do answer 10411). Wrong
//   credentials get a failure envelope. The payment step can be told to answer otherwise (refuse,
//   fail, deny, stay pending, lose its answer) and to wait before answering.
// - the checkout page (GET <prefix>-web/cgi-bin/webscr?...&token=...): the
//   order's total with "Pay Now" (to the merchant's return address with the
//   token and the payer id) and "Cancel" (to the cancel address).
// - the payment library's service (POST <prefix>-payments/Pay and
//   /PaymentDetails, JSON): Pay checks the application id, the receiver (the
//   merchant's account), the amount and the currency and answers a pay key;
//   the approval page (<prefix>-web/cgi-bin/webscr?cmd=_ap-payment&paykey=)
//   has "Pay" (on to the return address: approved) and "Cancel"; the first
//   PaymentDetails of an approved payment makes it (one charge per key) and
//   each says the payment's status. It can refuse the
//   payment, fail it, leave it pending or lose the first answer about it.
// - the cart checkout form's pages on their own listener root
//   (/api/checkout/v2/checkoutForm/Merchant/<id>, /view/buy, /m/confirmation):
//   "Place your order now" on the buy page charges the cart's total once
//   (/m/placeorder) and redirects to the confirmation page.
// - a booking fee's buy page on the Google Checkout sandbox pages
//   (/checkout/buy/..., where the sandbox's checkout form sends the buyer):
//   the items, amounts and total of the cart last posted to the form; its
//   order (/checkout/placeorder?serial-number=) charges at each arrival and
//   redirects to /checkout/confirmation.
//
// While payments are held, each charging step (Express Checkout's payment,
// the library's completion, the order placed) waits after charging until
// released, as a slow service would.
//
// Every charge is recorded (charges(): the service, the transaction or pay
// key, the amount, and for the library the account paid); every request is
// recorded by the server as usual.
#pragma once
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "server/ContentServer.h"
#include "server/PaymentHold.h"

namespace zvserver {

class PaymentImitations {
 public:
  static constexpr const char* kPayerID = "STANDINPAYER1";
  // The serial number the sandbox's checkout form (a fixture) gives a fee's order.
  static constexpr const char* kFeeSerialNumber = "standin-serial-1";

  struct Merchant {
    std::string username, password, signature;
    // The cart form's merchant id.
    std::string merchantId;
    // The payment library's application ids it knows (empty: any) and the
    // accounts it pays (empty: the API user name's).
    std::vector<std::string> applicationIds = {};
    std::vector<std::string> payees = {};
    // Further Express Checkout API users, with the same password and
    // signature: a business of several shops pays each its own merchant.
    std::vector<std::string> otherUsernames = {};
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
  // The payment library's service base.
  std::string paymentsBase() const;

  // What the buyer's account does: named as the payer once approved (off:
  // the service answers without a payer).
  std::atomic<bool> namePayer{true};

  // How DoExpressCheckoutPayment answers an approved token:
  enum class PaymentReply {
    Complete,       // charged: Success, a transaction, "Completed"
    NoTransaction,  // Success without PaymentInfo; nothing charged
    Refused,        // Failure 10486 that still names a transaction; nothing charged
    // Failure 10486 whose payment info still says "Completed"; nothing charged
    RefusedCompleted,
    Denied,         // Success, a transaction, "Denied"; nothing charged
    Failed,         // Success, a transaction, "Failed"; nothing charged
    Pending,        // charged, "Pending" (an e-cheque: the checkout completed, its transaction pending)
    AnswerLost,     // charged, then the connection closes unanswered
    AnswerTrickles,  // charged, then the answer comes a byte every 200 ms
    Fault,           // charged, then a SOAP Fault instead of the response
    EmptyBody,       // charged, then an envelope whose Body is empty
    NoAck,           // charged, then the response without its Ack
  };
  std::atomic<PaymentReply> paymentReply{PaymentReply::Complete};
  // A payment is charged at the total and currency DoExpressCheckoutPayment
  // (or Pay) asked for, and the answers say so (GrossAmount, or the
  // library's receiver amount and currencyCode); these make the services
  // answer for another order instead: that amount and currency, and
  // GetExpressCheckoutDetails' PaymentDetails (an element as written).
  void answerGrossAmount(const std::string& amount, const std::string& currency);
  void answerDetails(const std::string& paymentDetails);
  // Every token handed out so far is past its life (as three hours later).
  void expireTokens();
  // While held, each charging step waits after charging (Express Checkout's
  // payment after it was charged or refused) until released; at most half a minute.
  void holdPayments(bool hold) { hold_.set(hold); }

  // How the payment library's service treats a payment.
  enum class LibraryReply {
    Complete,     // charged on approval, then "COMPLETED"
    Refused,      // Pay answers a failure: no pay key, nothing charged
    Failed,       // approval ends in "ERROR", nothing charged
    Pending,      // charged on approval, then "PENDING"
    DetailsLost,  // charged on approval; the first PaymentDetails answer is lost
    // charged on approval as an e-cheque: the request "COMPLETED", its
    // transaction "PENDING" until the e-cheque clears (clearEcheques)
    EcheckPending,
  };
  // Every e-cheque payment's transaction completes, the library's and
  // Express Checkout's pending ones.
  void clearEcheques();
  std::atomic<LibraryReply> libraryReply{LibraryReply::Complete};

  // Every charge so far, oldest first: "<service> <reference> <amount>",
  // then " to <account>" for the library and Express Checkout.
  std::vector<std::string> charges() const;

  // The last cart form post's fields, as posted.
  NameValues lastCartForm() const;

  // Keeps what the services know (checkouts, tokens, pay keys, carts,
  // charges) in file: read now when it exists, written before each answer
  // that changed it, so another run on the same file meets the same
  // services, as an app launched again meets the real ones.
  void keepStateIn(const std::filesystem::path& file);

 private:
  std::optional<Reply> api(const RecordedRequest& request);
  std::optional<Reply> answerApi(const char* response, const std::string& xml);
  std::optional<Reply> web(const RecordedRequest& request);
  std::optional<Reply> cartForm(const RecordedRequest& request);
  std::optional<Reply> buyPage(const RecordedRequest& request);
  std::optional<Reply> confirmation(const RecordedRequest& request);
  std::optional<Reply> placeOrder(const RecordedRequest& request);
  std::optional<Reply> placeFeeOrder(const RecordedRequest& request);
  std::optional<Reply> feeCartForm(const RecordedRequest& request);
  std::optional<Reply> feeBuyPage(const RecordedRequest& request);
  std::optional<Reply> pay(const std::string& token, const std::string& total, const std::string& currency);
  std::optional<Reply> payments(const RecordedRequest& request);
  std::optional<Reply> answerPayments(const RecordedRequest& request, const nlohmann::json& body, bool* charged);
  std::optional<Reply> approvalPage(const RecordedRequest& request);
  // Writes the state file, if any; under mutex_.
  void saveLocked() const;
  std::filesystem::path stateFile_;

  struct LibraryPayment {
    std::string amount, currency, returnURL, cancelURL;
    // The account paid: a shop of several merchants pays each its own.
    std::string receiver;
    std::string status = "CREATED";
    std::string transactionId;
    bool approved = false;
    bool detailsLost = false;
    bool echeckPending = false;
    // What its answers say was taken, when told to answer for another order as it was made.
    std::string takenAmount, takenCurrency;
  };
  std::map<std::string, LibraryPayment> libraryPayments_;

  struct Checkout {
    std::string returnURL, cancelURL;
    std::string paymentDetails;  // the request's PaymentDetails elements, as sent
    std::string orderTotal;
    bool approved = false;
    std::string status = "PaymentActionNotInitiated";
    std::string transactionId;
    std::string paymentStatus;  // the transaction's, once made
    std::string merchant;       // the API user the checkout was set up for
    std::string invoice;        // the InvoiceID it was set up with
    std::string paidAmount, paidCurrency;  // what its payment took
    bool expired = false;       // past its token's life: Get and Do answer 10411
  };

  ContentServer& server_;
  Merchant merchant_;
  std::optional<std::pair<std::string, std::string>> grossAnswered_;
  std::optional<std::string> detailsAnswered_;
  std::string prefix_;
  mutable std::mutex mutex_;
  std::map<std::string, Checkout> checkouts_;
  // The cart form's orders by cart number: the total posted, and whether placed.
  struct CartOrder {
    std::string total;
    bool placed = false;
  };
  std::map<std::string, CartOrder> carts_;
  NameValues lastCartForm_;
  NameValues lastFeeCartForm_;
  std::vector<std::string> charges_;
  int issued_ = 0;
  PaymentHold hold_;
};

}  // namespace zvserver
