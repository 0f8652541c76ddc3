// The restaurant's answer to a table booking, as the confirmation screen
// handles it: the booking posted once over HTTPS to the stand-in server,
// which answers with the input, and the screen acting on what came back.
// No crash, no hang, one post per booking, and the screen does what the
// answer says and only that: a first record with an error, or an error
// object in place of the list, is a refusal (said, nothing kept); a first
// record without one is the booking made; anything else leaves the booking
// not known (said so, and kept so that the table is not booked again).
#include <cstdint>
#include <memory>
#include <string>

#include "features/restaurant/RestaurantConfirmViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/ContentRequest.h"
#include "fuzz/AnsweringStandIn.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace {

zvfuzz::AnsweringStandIn* restaurant = nullptr;  // serves until the process ends

constexpr const char* kBookPath = "/iphone/livebookings_book.php";

enum class Meaning { Refused, Booked, NotKnown };

// What the answer means, read from the JSON itself.
Meaning meaningOf(const std::string& body) {
  auto parsed = zv::ContentRequest::parseReply(body);
  if (!parsed) return Meaning::NotKnown;
  auto hasError = [](const platform::Value& record) {
    auto it = record.find("error");
    return it != record.end() && !it->is_null();
  };
  if (parsed->is_array())
    return !parsed->empty() && (*parsed)[0].is_object() ? (hasError((*parsed)[0]) ? Meaning::Refused : Meaning::Booked)
                                                        : Meaning::NotKnown;
  return parsed->is_object() && hasError(*parsed) ? Meaning::Refused : Meaning::NotKnown;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  restaurant = new zvfuzz::AnsweringStandIn("restaurant-ca", kBookPath, "bistro");
  auto& defaults = platform::UserDefaults::standard();
  namespace keys = zv::restaurant;
  defaults.setString(keys::kArea, "Terrace");
  defaults.setString(keys::kLocationID, "12");
  defaults.setString(keys::kSessionID, "dinner");
  defaults.setString(keys::kPartySize, "2");
  defaults.setObject(keys::kDate, 1767268800.0);
  defaults.setString(keys::kTime, "19:00");
  defaults.setString(keys::kTimeID, "c-1900");
  defaults.setString(keys::kFirstname, "Ada");
  defaults.setString(keys::kSurname, "Lovell");
  defaults.setString(keys::kEmail, "ada@example.com");
  defaults.setString(keys::kPhone, "555 0100");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zv::RestaurantConfirmViewController;
  const std::string body(zvfuzz::text(data, size));
  restaurant->answerWith(body);
  auto& defaults = platform::UserDefaults::standard();
  defaults.removeObjectForKey(RestaurantConfirmViewController::kNotKnownKey);
  auto confirm = std::make_shared<RestaurantConfirmViewController>(RestaurantConfirmViewController::kPhoneInterfaceFile);
  const std::size_t postsBefore = restaurant->posts();

  confirm->doBooking();
  platform::RunLoop::main().runUntilIdle();

  ZV_FUZZ_CHECK(restaurant->posts() == postsBefore + 1, body);
  const auto alerts = platform::AlertView::visibleAlerts();
  ZV_FUZZ_CHECK(alerts.size() == 1, body);
  const std::string said = alerts.front()->title;
  const bool kept = defaults.objectForKey(RestaurantConfirmViewController::kNotKnownKey).is_array();
  switch (meaningOf(body)) {
    case Meaning::Refused:
      ZV_FUZZ_CHECK(said == "Error", body);
      ZV_FUZZ_CHECK(!alerts.front()->message.empty(), body);
      ZV_FUZZ_CHECK(!kept, body);
      break;
    case Meaning::Booked:
      ZV_FUZZ_CHECK(said == "Success", body);
      ZV_FUZZ_CHECK(!kept, body);
      break;
    case Meaning::NotKnown:
      ZV_FUZZ_CHECK(said == RestaurantConfirmViewController::kNotKnownTitle, body);
      ZV_FUZZ_CHECK(kept, body);
      break;
  }
  platform::AlertView::discardAll();
  confirm.reset();
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
