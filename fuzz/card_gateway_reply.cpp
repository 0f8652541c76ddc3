// The card gateway's replies as the card form takes them (a charge's, a
// transaction look-up's): no crash, no hang, a reply read twice reads the
// same (nothing kept between readings), no field has more characters than
// the reply has bytes (a declared entity would make it so), and a charge is
// approved only with result Ok, response code 1 and a transaction id: a
// duplicate of one is asked about, never taken as paid.
#include <cstdint>
#include <string>

#include "features/booking/ANetPaymentViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/services/payment/AuthorizeNet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string xml(zvfuzz::text(data, size));
  const auto first = platform::AuthNetResponse::parse(xml);
  const auto again = platform::AuthNetResponse::parse(xml);
  ZV_FUZZ_CHECK(first.has_value() == again.has_value(), xml);
  if (first) {
    ZV_FUZZ_CHECK(first->resultCode == again->resultCode && first->messageCode == again->messageCode, xml);
    ZV_FUZZ_CHECK(first->transactionResponse.has_value() == again->transactionResponse.has_value(), xml);
    for (const auto* field : {&first->resultCode, &first->messageCode, &first->messageText})
      ZV_FUZZ_CHECK(zvfuzz::characters(*field) <= xml.size(), xml);
    if (const auto& t = first->transactionResponse)
      for (const auto* field : {&t->responseCode, &t->authCode, &t->transId, &t->errorCode})
        ZV_FUZZ_CHECK(zvfuzz::characters(*field) <= xml.size(), xml);
    if (auto paid = zv::ANetPaymentViewController::paidTransaction(*first)) {
      const auto& t = *first->transactionResponse;
      ZV_FUZZ_CHECK(*paid == t.transId && !t.transId.empty(), xml);
      ZV_FUZZ_CHECK(first->resultCode == "Ok" && t.responseCode == "1", xml);
    }
  }
  const auto details = platform::AuthNetTransactionDetails::parse(xml);
  const auto detailsAgain = platform::AuthNetTransactionDetails::parse(xml);
  ZV_FUZZ_CHECK(details.has_value() == detailsAgain.has_value(), xml);
  if (details) {
    ZV_FUZZ_CHECK(details->transactionStatus == detailsAgain->transactionStatus &&
                      details->transId == detailsAgain->transId,
                  xml);
    for (const auto* field : {&details->transId, &details->transactionStatus, &details->authAmount})
      ZV_FUZZ_CHECK(zvfuzz::characters(*field) <= xml.size(), xml);
  }
  zvfuzz::forgetLog();
  return 0;
}
