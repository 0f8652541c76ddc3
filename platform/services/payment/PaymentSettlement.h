// What became of a payment that may have taken money: one settlement for
// each way to pay, which every screen and the launch ask, for the shop's
// carts and the booking fees alike. Given a record, it asks the record's
// service and answers one outcome.
//
// One rule for every way: only the service's explicit refusal is a
// refusal. What the app cannot read (an answer without Ack, a cut or
// garbled one, a record whose references no longer read) or cannot find
// (no answer at all, a transaction absent from a partial list) is not known,
// and stays open to be asked again. A payment taken for another amount or
// currency than the record's is neither this payment nor a refusal: money
// went, and the buyer is told so.
//
// A record that never reached the buyer's approval (no pay key, no token,
// no payment asked for with the token) cannot have been paid: it is refused
// with nothingSent, without asking anyone. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/payment/PaymentRecords.h"

namespace platform {

// A card charge is kept by its own store (the booking's fees), not among the
// payment records: its keeper gives it to the settlement as a record of this
// way, with the charge's "invoice", when it was sent ("sent_at", UTC
// seconds since 1970) and, once the gateway named one, its "transaction_id".
inline constexpr const char* kCardWay = "card";

enum class Settled {
  Paid,             // the service took this payment: the record's amount in its currency
  PaidOtherAmount,  // the service took money for another amount or currency
  Refused,          // the service said it took nothing (or nothing was ever sent)
  Held,             // the service holds it (review, a pending transfer): neither paid nor refused yet
  NotKnown,         // no answer, an unreadable one, or nothing found that says
};

struct Settlement {
  Settled outcome = Settled::NotKnown;
  // Refused without asking: the record never reached the buyer's approval.
  bool nothingSent = false;
  // Express Checkout's token had expired: the payment was looked for by the
  // record's invoice id.
  bool tokenExpired = false;
  // The service's id of the payment (paid, held, or taken for another amount).
  std::string transactionID;
  // Taken for another amount: what the service says it took (empty where it
  // did not say).
  std::string amount, currency;
};

// What the merchant's gateway gives the app to ask with; each way reads its
// own. Kept in memory only, as the gateways themselves.
struct SettlementAccess {
  // The payment library.
  std::string appId;
  PayPalEnvironment libraryEnvironment = PayPalEnvironment::Live;
  // Express Checkout's API user.
  std::string username, password, signature, currency;
  // The card gateway.
  std::string cardLogin, cardKey;
  AuthNetEnvironment cardEnvironment = AuthNetEnvironment::Test;
  std::string cardEndpoint;
};

class PaymentSettlement {
 public:
  PaymentSettlement() = delete;
  using Done = std::function<void(const Settlement&)>;

  // Asks the service of record's way; done hears once, on a later turn of
  // the main loop. order, for Express Checkout: the whole order the app set
  // up, which the details looked up must name item by item (without it,
  // their total and currency must be the record's).
  static void settle(const PaymentRecord& record, const SettlementAccess& access, Done done,
                     const std::optional<ExpressCheckoutPaymentDetails>& order = std::nullopt);

  // The outcome of a record that needs no service: one that never reached
  // the buyer's approval is refused, nothing sent; nullopt for every other.
  static std::optional<Settlement> withoutAsking(const PaymentRecord& record);

  // What an outcome leaves on record id: paid, held and not known are
  // stored as such (taken for another amount stays not known: the shop
  // sorts it out), refused ends the record.
  static void keep(const std::string& id, const Settlement& settlement);

  // The outcomes each way's answers give, as settle() reads them.
  static Settlement ofSearch(const TransactionSearchResponse& response, const std::string& amount,
                             const std::string& currency);
  static Settlement ofTransaction(const TransactionDetailsResponse& response);
  static Settlement ofCardCharge(AuthNetChargeState state, const std::string& transId);

  // Both are amounts of money of the same cents.
  static bool sameAmount(const std::string& a, const std::string& b);
  // The details a service answered name exactly the order sent: one
  // payment, its totals and currency, its items' amounts and quantities.
  static bool sameOrder(const ExpressCheckoutPaymentDetails& sent, const std::string& currency,
                        const std::vector<ExpressCheckoutPaymentDetails>& answered);
};

}  // namespace platform
