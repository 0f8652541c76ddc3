// The card gateway's reply: no crash, no hang, and a reply read twice reads
// the same (nothing kept between readings).
#include <cstdint>
#include <string>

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
  }
  zvfuzz::forgetLog();
  return 0;
}
