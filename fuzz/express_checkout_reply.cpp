// A payment service's SOAP reply read for each of the three operations: no
// crash, no hang, a reply that is no envelope is one for all three, no field
// has more characters than the reply has bytes (a declared entity would make it so), and a
// payment reads as paid only with a success Ack, a transaction id and a
// completed status.
#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/services/payment/ExpressCheckout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

void checkAnswer(const platform::ExpressCheckoutAnswer& answer, const std::string& body) {
  for (const auto* field : {&answer.ack, &answer.errorCode, &answer.errorMessage})
    ZV_FUZZ_CHECK(zvfuzz::characters(*field) <= body.size(), body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::ExpressCheckout;
  using platform::ExpressCheckoutOutcome;
  const std::string body(zvfuzz::text(data, size));
  const auto set = ExpressCheckout::readReply(ExpressCheckout::Operation::Set, body);
  const auto get = ExpressCheckout::readReply(ExpressCheckout::Operation::Get, body);
  const auto done = ExpressCheckout::readReply(ExpressCheckout::Operation::Do, body);
  const auto status = ExpressCheckout::readReply(ExpressCheckout::Operation::Status, body);
  ZV_FUZZ_CHECK(set.has_value() == get.has_value() && get.has_value() == done.has_value() &&
                    done.has_value() == status.has_value(),
                body);
  if (status) {
    const auto& transaction = status->transaction;
    checkAnswer(transaction, body);
    ZV_FUZZ_CHECK(zvfuzz::characters(transaction.transactionID) + zvfuzz::characters(transaction.paymentStatus) <=
                      body.size(),
                  body);
    if (transaction.outcome() == ExpressCheckoutOutcome::Paid)
      ZV_FUZZ_CHECK(transaction.succeeded() && !transaction.transactionID.empty() &&
                        (transaction.paymentStatus == "Completed" || transaction.paymentStatus == "Processed" ||
                         transaction.paymentStatus == "Completed-Funds-Held"),
                    body);
  }
  // A token is never empty: an empty one reads as none.
  ZV_FUZZ_CHECK(!set || !set->token || !set->token->empty(), body);
  ZV_FUZZ_CHECK(!set || !set->token || zvfuzz::characters(*set->token) <= body.size(), body);
  if (get) {
    const auto& details = get->details;
    checkAnswer(details, body);
    for (const auto* field : {&details.token, &details.payerID, &details.checkoutStatus, &details.transactionID})
      ZV_FUZZ_CHECK(zvfuzz::characters(*field) <= body.size(), body);
    if (platform::checkoutOutcome(details) == ExpressCheckoutOutcome::Paid)
      ZV_FUZZ_CHECK(details.succeeded() && details.checkoutStatus == "PaymentActionCompleted" &&
                        !details.transactionID.empty(),
                    body);
  }
  if (done) {
    const auto& payment = done->payment;
    checkAnswer(payment, body);
    for (const auto& info : payment.paymentInfo)
      ZV_FUZZ_CHECK(zvfuzz::characters(info.transactionID) + zvfuzz::characters(info.paymentStatus) <= body.size(), body);
    if (payment.outcome() == ExpressCheckoutOutcome::Paid) {
      ZV_FUZZ_CHECK(payment.succeeded() && !payment.paymentInfo.empty(), body);
      const auto& first = payment.paymentInfo.front();
      ZV_FUZZ_CHECK(!first.transactionID.empty(), body);
      ZV_FUZZ_CHECK(first.paymentStatus == "Completed" || first.paymentStatus == "Processed" ||
                        first.paymentStatus == "Completed-Funds-Held",
                    body);
    }
  }
  zvfuzz::forgetLog();
  return 0;
}
