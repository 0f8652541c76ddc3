// A payment service's SOAP reply read for each of the three operations: no
// crash, no hang, and a reply that is no envelope is one for all three.
#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/services/payment/ExpressCheckout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::ExpressCheckout;
  const std::string body(zvfuzz::text(data, size));
  const auto set = ExpressCheckout::readReply(ExpressCheckout::Operation::Set, body);
  const auto get = ExpressCheckout::readReply(ExpressCheckout::Operation::Get, body);
  const auto done = ExpressCheckout::readReply(ExpressCheckout::Operation::Do, body);
  ZV_FUZZ_CHECK(set.has_value() == get.has_value() && get.has_value() == done.has_value(), body);
  // A token is never empty: an empty one reads as none.
  ZV_FUZZ_CHECK(!set || !set->token || !set->token->empty(), body);
  zvfuzz::forgetLog();
  return 0;
}
