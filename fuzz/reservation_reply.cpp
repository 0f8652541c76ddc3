// A booking or reservation reply, as the booking screens read it: parsed,
// classified both ways, and its first record read for the session, an
// address, a price and an appointment's time. No crash, no hang, the two
// classifications agree on what is no result, the booking answer and the
// numeric reading refuse alike, and an error holding anything but a whole
// number (an error in words) is never read as a result.
#include <cstdint>
#include <string>

#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ServiceApptCell.h"
#include "framework/content/ContentRequest.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zv::ReservationRequest;
  const std::string body(zvfuzz::text(data, size));
  // As the request reads a 200 reply: not JSON is null.
  auto parsed = zv::ContentRequest::parseReply(body);
  const std::optional<platform::Value> reply = parsed ? *parsed : platform::Value();
  const auto withExpiry = ReservationRequest::classifyWithExpiry(reply);
  const auto numeric = ReservationRequest::classifyNumeric(reply);
  ZV_FUZZ_CHECK((withExpiry == ReservationRequest::Outcome::Unreadable) ==
                    (numeric == ReservationRequest::Outcome::Unreadable),
                body);
  if (const platform::Value* first = ReservationRequest::first(reply)) {
    const bool refused = zv::ReservationBookViewController::bookingRefused(*first);
    ZV_FUZZ_CHECK(refused == (numeric == ReservationRequest::Outcome::Refused), body);
    if (const platform::Value* error = platform::find(*first, "error"); error && error->is_string()) {
      const std::string& text = error->get_ref<const std::string&>();
      const bool words = text.find_first_not_of("0123456789+- \t\r\n") != std::string::npos;
      ZV_FUZZ_CHECK(!words || refused, body);
    }
    zv::ReservationBookViewController::addressText(*first);
    zv::ReservationServiceViewController::priceText(*first);
    zv::ServiceApptCell::apptMoment(*first);
    if (withExpiry == ReservationRequest::Outcome::Result) zv::ReservationSession::logIn(*first);
  }
  if (reply->is_array())
    for (const auto& element : *reply)
      if (element.is_object()) {
        zv::ReservationServiceViewController::priceText(element);
        zv::ServiceApptCell::apptMoment(element);
      }
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
