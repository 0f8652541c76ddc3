// An Authorize.Net payment client: builds a create-transaction request
// (merchant authentication, amount, card, bill-to address), sends it as the
// service's XML API request over HTTPS to the endpoint of its environment,
// and reads the reply's result and transaction response. One process-wide
// client: creating one replaces the last (and cancels its purchase). Main
// thread only. Card data and the transaction key go only into the request
// body: nothing logs, stores or prints them (the request has no text form).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UrlConnection.h"

namespace platform {

enum class AuthNetEnvironment { Test, Production };

struct AuthNetCreditCard {
  std::string cardNumber;
  std::string expirationDate;  // "MMYY" as the form gives it
  std::string cardCode;
};

struct AuthNetAddress {
  std::string firstName, lastName, company, address, city, state, zip, country, phoneNumber, faxNumber;
};

struct AuthNetCreateTransactionRequest {
  std::string merchantName;
  std::string transactionKey;
  std::string transactionType = "authCaptureTransaction";
  std::string amount;  // decimal text, "12.50"
  AuthNetCreditCard creditCard;
  // The order's invoice number (up to 20 characters; none when empty): with
  // the duplicate window, what lets the service refuse a second charge.
  std::string invoiceNumber;
  AuthNetAddress billTo;
  // The request's XML (UTF-8, every value escaped); duplicateWindow in seconds.
  std::string xml(int duplicateWindow) const;
};

struct AuthNetTransactionResponse {
  std::string responseCode;  // "1" approved, "2" declined, "3" error, "4" held
  std::string authCode;
  std::string transId;
  std::string errorCode;  // the first error's code, "11" for a duplicate
};

struct AuthNetResponse {
  std::string resultCode;  // "Ok" or "Error"
  std::string messageCode, messageText;
  std::optional<AuthNetTransactionResponse> transactionResponse;
  // nullopt when the text is not a reply of the service.
  static std::optional<AuthNetResponse> parse(const std::string& xml);
};

// What the service says of one transaction when asked by its id
// (getTransactionDetails): how a charge whose answer was lost, that was
// named by a duplicate refusal, or that is held for review, is settled.
struct AuthNetTransactionDetails {
  std::string resultCode;  // "Ok" or "Error" (no such transaction)
  std::string transId, transactionStatus, responseCode, invoiceNumber, authAmount;
  // nullopt when the text is not a reply of the service.
  static std::optional<AuthNetTransactionDetails> parse(const std::string& xml);
};

// A list of the merchant's transactions: those not yet settled
// (getUnsettledTransactionList), or those of one settled batch
// (getTransactionList). Each names its invoice number, so a charge whose
// answer was lost before any transaction id came back can be found by the
// invoice it was sent with.
struct AuthNetTransactionList {
  std::string resultCode;  // "Ok" or "Error"
  // transId, transactionStatus, invoiceNumber and the amount (authAmount) of each.
  std::vector<AuthNetTransactionDetails> transactions;
  // How many the service has in all; more than listed means the list is partial.
  long long totalNumInResultSet = 0;
  // A getUnsettledTransactionListResponse.
  static std::optional<AuthNetTransactionList> parse(const std::string& xml);
  // A getTransactionListResponse (one batch's transactions).
  static std::optional<AuthNetTransactionList> parseBatch(const std::string& xml);
};
using AuthNetUnsettledList = AuthNetTransactionList;

// The batches settled in a range of time (getSettledBatchList).
struct AuthNetBatchList {
  std::string resultCode;  // "Ok" ("I00004" with none) or "Error"
  struct Batch {
    std::string batchId, settlementTimeUTC;
  };
  std::vector<Batch> batches;
  static std::optional<AuthNetBatchList> parse(const std::string& xml);
};

enum class AuthNetChargeState {
  Approved,   // the money is taken (or being settled)
  Held,       // under review: neither taken nor refused yet
  Declined,   // refused, voided or failed: nothing taken
  NotKnown,   // no answer, or one that says nothing of this charge
  // Listed nowhere: neither among the unsettled transactions nor in any
  // batch settled since the charge was sent. Nothing is seen taken, but
  // nothing refused either: only a retry of the same charge (same invoice,
  // the duplicate window at its longest) may follow, never "not taken".
  NotListed,
};
// The state of the charge transId for invoice and amount ("15.00"): a
// transaction for another invoice or amount is not this charge.
AuthNetChargeState chargeState(const std::optional<AuthNetTransactionDetails>& details, const std::string& transId,
                               const std::string& invoiceNumber, const std::string& amount);

// The state of the charge sent with invoiceNumber for amount, as one list of
// transactions tells it, and its transaction id when there is one. No
// transaction of that invoice in a whole list is NotListed (the charge may
// be in another list: a settled one has left the unsettled list). A
// partial list without it, or no list, is NotKnown.
struct AuthNetInvoiceCharge {
  AuthNetChargeState state = AuthNetChargeState::NotKnown;
  std::string transId;
};
AuthNetInvoiceCharge chargeOfInvoice(const std::optional<AuthNetTransactionList>& list, const std::string& invoiceNumber,
                                     const std::string& amount);

class AuthNet {
 public:
  // Makes the process-wide client for environment, posting to endpoint
  // (only an https address is used); the one before it is dropped, and a
  // look-up it had under way hears no answer. While a purchase is under way
  // it is kept instead, busy: it starts nothing more until the purchase ends.
  static AuthNet& authNetWithEnvironment(AuthNetEnvironment environment, const std::string& endpoint);
  // The client made last; nullptr before the first.
  static AuthNet* getInstance();
  static void reset();

  AuthNetEnvironment environment() const { return environment_; }
  const std::string& endpoint() const { return endpoint_; }
  int duplicateWindow = 0;
  // The longest duplicate window the service takes, in seconds (eight hours).
  static constexpr int kLongestDuplicateWindow = 28800;
  // The longest a purchase may take, however steadily its answer arrives.
  static constexpr double kDeadlineSeconds = 90;

  // Starts an authorise-and-capture; returns at once. done runs on the main
  // loop when the purchase ends (a response, or none when the transfer or the
  // reply failed). False, with nothing started, while one is pending or
  // without an https endpoint.
  bool purchaseWithRequest(const AuthNetCreateTransactionRequest& request, std::function<void()> done);
  bool isPending() const { return pending_; }
  // Asks the service about transaction transId with the merchant's login
  // and key; done runs on the main loop with its details (none when no
  // reply came). False, with nothing sent, while a request is pending or
  // without an https endpoint.
  bool lookUpTransaction(const std::string& merchantName, const std::string& transactionKey,
                         const std::string& transId,
                         std::function<void(std::optional<AuthNetTransactionDetails>)> done);
  // Asks the service for the merchant's unsettled transactions (the first
  // thousand, newest first); done runs on the main loop with the list (none
  // when no reply came). False, with nothing sent, as lookUpTransaction.
  bool lookUpUnsettled(const std::string& merchantName, const std::string& transactionKey,
                       std::function<void(std::optional<AuthNetUnsettledList>)> done);
  // The batches settled from first to last (UTC seconds since 1970, at most
  // 31 days apart), as lookUpUnsettled.
  bool lookUpSettledBatches(const std::string& merchantName, const std::string& transactionKey, double first,
                            double last, std::function<void(std::optional<AuthNetBatchList>)> done);
  // One settled batch's transactions (the first thousand), as lookUpUnsettled.
  bool lookUpBatch(const std::string& merchantName, const std::string& transactionKey, const std::string& batchId,
                   std::function<void(std::optional<AuthNetTransactionList>)> done);
  // The charge sent with invoiceNumber for amount, looked for where the
  // gateway lists it: among the unsettled transactions, then, unless found
  // taken or held there, in every batch settled since it was sent (sentAt,
  // UTC seconds since 1970; none: the last 30 days). done runs on the main
  // loop with what the lists say together; NotListed only when every list
  // was read whole. False, with nothing sent, as lookUpUnsettled.
  bool lookUpInvoice(const std::string& merchantName, const std::string& transactionKey,
                     const std::string& invoiceNumber, const std::string& amount, std::optional<double> sentAt,
                     std::function<void(AuthNetInvoiceCharge)> done);
  // How far before the charge was sent its batch may have settled (clocks differ).
  static constexpr double kSettledSlackSeconds = 3600;
  // How long after the charge its batch is looked for: far past any cut-off.
  static constexpr double kSettledSpanSeconds = 30 * 86400.0;
  const std::optional<AuthNetResponse>& response() const { return response_; }

  struct Receiver;

 private:
  void ended(std::optional<AuthNetResponse> response);
  bool post(std::string body);
  // A look-up's reply body (none when no reply came) goes here, not to ended().
  std::function<void(std::optional<std::string>)> lookedUp_;
  AuthNetEnvironment environment_ = AuthNetEnvironment::Test;
  std::string endpoint_;
  bool pending_ = false;
  std::optional<AuthNetResponse> response_;
  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<UrlConnection> connection_;
  std::function<void()> done_;
};

}  // namespace platform
