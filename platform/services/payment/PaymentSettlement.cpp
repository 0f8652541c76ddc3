#include "platform/services/payment/PaymentSettlement.h"

#include <memory>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

// Named, not anonymous: a unity build puts this file beside other payment helpers.
namespace payment_settlement {

Settlement outcome(Settled settled, std::string transactionID = {}) {
  Settlement s;
  s.outcome = settled;
  s.transactionID = std::move(transactionID);
  return s;
}

bool taken(const std::string& status) {
  return status == "Completed" || status == "Processed" || status == "Completed-Funds-Held" || status == "Cleared";
}

bool refused(const std::string& status) {
  return status == "Denied" || status == "Failed" || status == "Voided" || status == "Reversed" ||
         status == "Refunded" || status == "Expired" || status == "Canceled";
}

// One Express Checkout payment asked about: the checkout by its token, then
// the payment's transaction; a token past its life, or a record whose
// references no longer read, by the invoice id the payment carried. It
// keeps itself until its answer (the client holds its delegate weakly).
class ExpressAsk : public ExpressCheckoutDelegate, public std::enable_shared_from_this<ExpressAsk> {
 public:
  ExpressAsk(PaymentRecord record, std::optional<ExpressCheckoutPaymentDetails> order, PaymentSettlement::Done done)
      : record_(std::move(record)), order_(std::move(order)), done_(std::move(done)) {}

  void start(const SettlementAccess& access) {
    self_ = shared_from_this();
    auto& client = ExpressCheckout::sharedPayPalECInstance();
    client.setCredentials(access.username, access.password, access.signature);
    client.currencyCode = access.currency;
    // The record's own id went as the invoice id: what is left to ask by
    // when its references cannot be read.
    if (record_.refsUnreadable) return search(record_.id);
    client.getExpressCheckoutDetails(record_.ref("token"), self_);
  }

  void expressCheckoutFailed(const Error&) override { finish(outcome(Settled::NotKnown)); }

  void getExpressCheckoutDetailsFinished(const GetExpressCheckoutDetailsResponse& response) override {
    if (response.errorCode == kExpiredTokenError) {
      tokenExpired_ = true;
      const std::string invoice = record_.ref("invoice");
      if (invoice.empty()) return finish(outcome(Settled::NotKnown));
      return search(invoice);
    }
    switch (checkoutOutcome(response)) {
      case ExpressCheckoutOutcome::Refused: return finish(outcome(Settled::Refused));
      case ExpressCheckoutOutcome::NotKnown: return finish(outcome(Settled::NotKnown));
      case ExpressCheckoutOutcome::Paid: break;
    }
    // Made; for this order only when the details name it (the cart may have
    // changed since), and whether the money was taken is its transaction's to say.
    const auto& named = response.paymentDetails;
    if (order_) {
      other_ = !PaymentSettlement::sameOrder(*order_, record_.currency, named);
    } else {
      other_ = named.size() != 1 || !PaymentSettlement::sameAmount(named.front().orderTotal, record_.amount) ||
               named.front().currency != record_.currency;
    }
    if (other_ && !named.empty()) {
      otherAmount_ = named.front().orderTotal;
      otherCurrency_ = named.front().currency;
    }
    ExpressCheckout::sharedPayPalECInstance().getTransactionDetails(response.transactionID, self_);
  }

  void getTransactionDetailsFinished(const TransactionDetailsResponse& response) override {
    auto settled = PaymentSettlement::ofTransaction(response);
    if (other_ && settled.outcome == Settled::Paid) {
      settled.outcome = Settled::PaidOtherAmount;
      settled.amount = otherAmount_;
      settled.currency = otherCurrency_;
    }
    finish(std::move(settled));
  }

  void transactionSearchFinished(const TransactionSearchResponse& response) override {
    auto settled = PaymentSettlement::ofSearch(response, record_.amount, record_.currency);
    // Asked by the record's id alone: none found there does not say none was made.
    if (record_.refsUnreadable && settled.outcome == Settled::Refused) settled = outcome(Settled::NotKnown);
    finish(std::move(settled));
  }

 private:
  void search(const std::string& invoice) {
    ExpressCheckout::sharedPayPalECInstance().transactionSearch(invoice, PaymentRecords::openedAtOrBefore(record_),
                                                                self_);
  }
  void finish(Settlement settled) {
    settled.tokenExpired = tokenExpired_;
    auto keep = std::move(self_);
    if (auto done = std::exchange(done_, nullptr)) done(settled);
  }

  PaymentRecord record_;
  std::optional<ExpressCheckoutPaymentDetails> order_;
  PaymentSettlement::Done done_;
  std::shared_ptr<ExpressAsk> self_;
  bool tokenExpired_ = false, other_ = false;
  std::string otherAmount_, otherCurrency_;
};

void settleLibrary(const PaymentRecord& record, const SettlementAccess& access, const PaymentSettlement::Done& done) {
  const std::string key = record.ref("pay_key");
  if (record.refsUnreadable || access.appId.empty()) return done(outcome(Settled::NotKnown));
  auto& library = PayPal::getPayPalInst();
  if (library.appId() != access.appId || library.environment() != access.libraryEnvironment)
    PayPal::initializeWithAppID(access.appId, access.libraryEnvironment);
  const bool asked = library.lookUpPayment(key, record.amount, record.currency, [done, key](const PayPal::LookUp& found) {
    if (found.status == PayPalPaymentStatus::Succeeded) return done(outcome(Settled::Paid, key));
    if (found.status == PayPalPaymentStatus::Failed) return done(outcome(Settled::Refused));
    Settlement settled = outcome(found.otherAmount ? Settled::PaidOtherAmount : Settled::NotKnown);
    if (found.otherAmount) {
      settled.transactionID = key;
      settled.amount = found.amount;
      settled.currency = found.currency;
    }
    done(settled);
  });
  if (!asked) done(outcome(Settled::NotKnown));
}

void settleExpress(const PaymentRecord& record, const SettlementAccess& access, PaymentSettlement::Done done,
                   const std::optional<ExpressCheckoutPaymentDetails>& order) {
  if (access.username.empty() || access.password.empty() || access.signature.empty())
    return done(outcome(Settled::NotKnown));
  std::make_shared<ExpressAsk>(record, order, std::move(done))->start(access);
}

void settleCard(const PaymentRecord& record, const SettlementAccess& access, const PaymentSettlement::Done& done) {
  if (record.refsUnreadable || access.cardLogin.empty() || access.cardKey.empty())
    return done(outcome(Settled::NotKnown));
  auto& client = AuthNet::authNetWithEnvironment(access.cardEnvironment, access.cardEndpoint);
  const std::string named = record.ref("transaction_id"), invoice = record.ref("invoice"), amount = record.amount;
  bool asked = false;
  if (!named.empty()) {
    asked = client.lookUpTransaction(access.cardLogin, access.cardKey, named,
                                     [done, named, invoice, amount](std::optional<AuthNetTransactionDetails> details) {
                                       done(PaymentSettlement::ofCardCharge(
                                           chargeState(details, named, invoice, amount), named));
                                     });
  } else if (!invoice.empty()) {
    // Among the unsettled transactions, then the batches settled since the charge was sent.
    std::optional<double> sentAt;
    if (const std::string sent = record.ref("sent_at"); !sent.empty() && sent.find_first_not_of("0123456789") == std::string::npos)
      sentAt = std::stod(sent);
    asked = client.lookUpInvoice(access.cardLogin, access.cardKey, invoice, amount, sentAt,
                                 [done](AuthNetInvoiceCharge found) {
                                   done(PaymentSettlement::ofCardCharge(found.state, found.transId));
                                 });
  }
  if (!asked) done(outcome(Settled::NotKnown));
}

}  // namespace payment_settlement

namespace pst = payment_settlement;

void PaymentSettlement::settle(const PaymentRecord& record, const SettlementAccess& access, Done done,
                               const std::optional<ExpressCheckoutPaymentDetails>& order) {
  // Every answer on a later turn, however it came: a caller never hears
  // inside its own call.
  Done later = [done = std::move(done)](const Settlement& settled) {
    RunLoop::main().post([done, settled] { done(settled); });
  };
  if (auto known = withoutAsking(record)) return later(*known);
  if (record.way == kLibraryWay) return pst::settleLibrary(record, access, later);
  if (record.way == kExpressCheckoutWay) return pst::settleExpress(record, access, std::move(later), order);
  if (record.way == kCardWay) return pst::settleCard(record, access, later);
  // A way whose service cannot be asked (the checkout pages' orders).
  later(pst::outcome(Settled::NotKnown));
}

std::optional<Settlement> PaymentSettlement::withoutAsking(const PaymentRecord& record) {
  // References that no longer read may have held a key: asked by what is left.
  if (record.refsUnreadable) return std::nullopt;
  // No pay key: the buyer never reached the approval. No token, or no
  // payment asked for with it: nothing was sent to be paid.
  const bool never = (record.way == kLibraryWay && record.ref("pay_key").empty()) ||
                     (record.way == kExpressCheckoutWay &&
                      (record.ref("token").empty() || record.ref("payer_id").empty()));
  if (!never) return std::nullopt;
  Settlement none = pst::outcome(Settled::Refused);
  none.nothingSent = true;
  return none;
}

void PaymentSettlement::keep(const std::string& id, const Settlement& settlement) {
  if (id.empty()) return;
  switch (settlement.outcome) {
    case Settled::Paid: PaymentRecords::setState(id, PaymentState::Paid); return;
    case Settled::Refused: PaymentRecords::close(id); return;
    case Settled::Held: PaymentRecords::setState(id, PaymentState::Held); return;
    case Settled::PaidOtherAmount:
    case Settled::NotKnown: PaymentRecords::setState(id, PaymentState::NotKnown); return;
  }
}

Settlement PaymentSettlement::ofSearch(const TransactionSearchResponse& response, const std::string& amount,
                                       const std::string& currency) {
  if (!response.succeeded()) return pst::outcome(Settled::NotKnown);
  std::optional<ExpressCheckoutFoundTransaction> other, held;
  bool unread = false;
  for (const auto& t : response.transactions) {
    if (pst::taken(t.status)) {
      if (sameAmount(t.grossAmount, amount) && t.currency == currency) return pst::outcome(Settled::Paid, t.transactionID);
      if (!other) other = t;
    } else if (t.status == "Pending") {
      if (!held) held = t;
    } else if (!pst::refused(t.status)) {
      unread = true;
    }
  }
  // Taken, for another order: money went, and it is not this payment.
  if (other) {
    Settlement settled = pst::outcome(Settled::PaidOtherAmount, other->transactionID);
    settled.amount = other->grossAmount;
    settled.currency = other->currency;
    return settled;
  }
  if (held) return pst::outcome(Settled::Held, held->transactionID);
  if (unread) return pst::outcome(Settled::NotKnown);
  // None made with the invoice, or only refused ones: nothing was taken.
  return pst::outcome(Settled::Refused);
}

Settlement PaymentSettlement::ofTransaction(const TransactionDetailsResponse& response) {
  switch (response.outcome()) {
    case ExpressCheckoutOutcome::Paid: return pst::outcome(Settled::Paid, response.transactionID);
    case ExpressCheckoutOutcome::Refused: return pst::outcome(Settled::Refused);
    case ExpressCheckoutOutcome::NotKnown: break;
  }
  // The service's own word that it holds the payment (an e-cheque clearing, a review).
  if (response.succeeded() && !response.transactionID.empty() && response.paymentStatus == "Pending")
    return pst::outcome(Settled::Held, response.transactionID);
  return pst::outcome(Settled::NotKnown);
}

Settlement PaymentSettlement::ofCardCharge(AuthNetChargeState state, const std::string& transId) {
  switch (state) {
    case AuthNetChargeState::Approved: return pst::outcome(Settled::Paid, transId);
    case AuthNetChargeState::Held: return pst::outcome(Settled::Held, transId);
    case AuthNetChargeState::Declined: return pst::outcome(Settled::Refused, transId);
    // Listed nowhere is no refusal: nothing is seen taken, and nothing refused either.
    case AuthNetChargeState::NotListed:
    case AuthNetChargeState::NotKnown: break;
  }
  return pst::outcome(Settled::NotKnown, transId);
}

bool PaymentSettlement::sameAmount(const std::string& a, const std::string& b) {
  auto first = payPalCents(a), second = payPalCents(b);
  return first && second && *first == *second;
}

bool PaymentSettlement::sameOrder(const ExpressCheckoutPaymentDetails& sent, const std::string& currency,
                                  const std::vector<ExpressCheckoutPaymentDetails>& answered) {
  if (answered.size() != 1) return false;
  const auto& got = answered.front();
  if (got.currency != currency || !sameAmount(got.orderTotal, sent.orderTotal) ||
      !sameAmount(got.itemTotal, sent.itemTotal) || !sameAmount(got.taxTotal, sent.taxTotal) ||
      !sameAmount(got.shippingTotal.empty() ? "0" : got.shippingTotal, sent.shippingTotal) ||
      got.items.size() != sent.items.size())
    return false;
  for (std::size_t i = 0; i < sent.items.size(); ++i)
    if (!sameAmount(got.items[i].amount, sent.items[i].amount) || got.items[i].quantity != sent.items[i].quantity)
      return false;
  return true;
}

}  // namespace platform
