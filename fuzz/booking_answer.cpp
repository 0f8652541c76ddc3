// The salon's answer to a booking, as the booking screen handles it: the
// booking posted once over HTTPS to the stand-in server, which answers with
// the input, and the screen acting on what came back. No crash, no hang,
// one post per booking, and the screen does what the answer says and only
// that: an answer it cannot read leaves the booking not known (said so, the
// post kept as unanswered so that it is looked up before it is posted
// again), a refusal is said and keeps nothing, and only an answer that
// books closes the booking as done.
#include <cstdint>
#include <memory>
#include <string>

#include "features/booking/BookingFees.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/ContentRequest.h"
#include "fuzz/AnsweringStandIn.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace {

zvfuzz::AnsweringStandIn* salon = nullptr;  // serves until the process ends

constexpr const char* kOrderPath = "/iphone/reserv_order.php";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  salon = new zvfuzz::AnsweringStandIn("salon-ca", kOrderPath, "salon");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zv::ReservationBookViewController;
  using zv::ReservationRequest;
  const std::string body(zvfuzz::text(data, size));
  salon->answerWith(body);
  zv::ReservationSession::logIn(platform::Value{{"token", "fuzz-session"}, {"user_info", platform::Value{{"u", "ada@example.com"}}}});
  zv::ReservationSession::setReminder(false);

  auto wizard = std::make_shared<ReservationBookViewController>();
  wizard->tab_id = 71;
  wizard->location = platform::Value{{"id", "1"}, {"name", "Quay"}};
  wizard->service = platform::Value{{"id", "31"}, {"name", "Cut"}, {"price", "42"}, {"reserv_fee", "0"}};
  wizard->appt_date = platform::Date{1388415600};
  wizard->appt_time = platform::Value{{"from", "540"}, {"to", "570"}};
  const zv::BookingSlot slot = wizard->currentSlot();
  zv::BookingFees::remove(slot);
  const std::size_t postsBefore = salon->posts();

  wizard->processConfirmAppt();
  platform::RunLoop::main().runUntilIdle();

  ZV_FUZZ_CHECK(salon->posts() == postsBefore + 1, body);
  // What the answer says, read as the request reads a 200 answer.
  auto parsed = zv::ContentRequest::parseReply(body);
  const std::optional<platform::Value> reply = parsed ? *parsed : platform::Value();
  const auto outcome = ReservationRequest::classifyNumeric(reply);
  const auto alerts = platform::AlertView::visibleAlerts();
  const std::string said = alerts.empty() ? "" : alerts.front()->title;
  const auto kept = zv::BookingFees::find(slot);
  switch (outcome) {
    case ReservationRequest::Outcome::Unreadable:
      ZV_FUZZ_CHECK(said == ReservationBookViewController::kBookingNotKnownTitle, body);
      ZV_FUZZ_CHECK(kept && kept->postUnanswered, body);
      break;
    case ReservationRequest::Outcome::Refused:
      ZV_FUZZ_CHECK(said == "Fail", body);
      ZV_FUZZ_CHECK(!kept, body);
      break;
    case ReservationRequest::Outcome::Result:
      ZV_FUZZ_CHECK(alerts.empty(), body);
      ZV_FUZZ_CHECK(!kept, body);
      break;
    default:
      ZV_FUZZ_CHECK(false && "a 200 answer is always read", body);
  }
  platform::AlertView::discardAll();
  zv::BookingFees::remove(slot);
  wizard.reset();
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
