// The payment library's service answers, read as its checkout reads them:
// a Pay answer's pay key and a PaymentDetails answer's outcome. No crash, no
// hang; a key comes only from a successful answer that created the
// payment, and a payment is paid only when a successful answer says
// "COMPLETED" for that very key.
#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Value.h"
#include "platform/services/payment/PayPal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

bool succeeded(const platform::Value& reply) {
  const platform::Value* envelope = platform::find(reply, "responseEnvelope");
  const std::string ack = envelope ? platform::stringValue(*envelope, "ack") : "";
  return ack == "Success" || ack == "SuccessWithWarning";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::PayPal;
  const std::string body(zvfuzz::text(data, size));
  const auto reply = platform::parseJson(body);
  const bool isAnswer = reply && reply->is_object();

  const std::string key = PayPal::createdPayKey(body);
  if (!key.empty())
    ZV_FUZZ_CHECK(isAnswer && succeeded(*reply) && platform::stringValue(*reply, "paymentExecStatus") == "CREATED" &&
                      platform::stringValue(*reply, "payKey") == key,
                  body);

  for (const std::string& payKey : {std::string("AP-1"), key}) {
    if (payKey.empty()) continue;
    if (PayPal::outcomeOfPaymentDetails(payKey, body) != platform::PayPalPaymentStatus::Succeeded) continue;
    ZV_FUZZ_CHECK(isAnswer && succeeded(*reply), body);
    ZV_FUZZ_CHECK(platform::stringValue(*reply, "status") == "COMPLETED", body);
    ZV_FUZZ_CHECK(platform::stringValue(*reply, "payKey") == payKey, body);
  }
  zvfuzz::forgetLog();
  return 0;
}
