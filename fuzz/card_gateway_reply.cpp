// The card gateway's reply as the card form takes it: no crash, no hang, a
// reply read twice reads the same (nothing kept between readings), no field
// has more characters than the reply has bytes (a declared entity would make it so), and a charge
// is approved only with result Ok, response code 1 and a transaction id (or,
// when retrying a lost answer, as the duplicate of one).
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
    for (bool retrying : {false, true}) {
      auto paid = zv::ANetPaymentViewController::paidTransaction(*first, retrying);
      if (!paid) continue;
      const auto& t = *first->transactionResponse;
      ZV_FUZZ_CHECK(*paid == t.transId && !t.transId.empty(), xml);
      const bool approved = first->resultCode == "Ok" && t.responseCode == "1";
      const bool duplicateOfOne = retrying && t.responseCode == "3" && t.errorCode == "11";
      ZV_FUZZ_CHECK(approved || duplicateOfOne, xml);
    }
  }
  zvfuzz::forgetLog();
  return 0;
}
