// Booking fees and bookings an earlier run left open, settled as the app
// starts rather than only at the next Confirm or CheckOut: a booking post
// whose answer was lost is looked up among the upcoming appointments; a card
// charge held for review, or named by a duplicate refusal without saying
// it was approved, is asked of the card gateway (with the tab's gateways,
// fetched as the fee screen fetches them), and one whose answer was lost
// before the gateway named it is looked for by its invoice among the
// gateway's unsettled transactions and in the batches settled since; a fee paid through the payment library whose
// answer was lost is asked of its service by the pay key, and a checkout
// pages order whose answer was lost, which cannot be asked about, is named
// once, with the buyer's choice (ended by its day passing).
// The buyer is then told, in one alert, what
// was booked, paid, not taken or is still not known, and where it ends: the
// appointments, or the same time chosen again. Main thread only.
#pragma once
#include "framework/shell/LaunchTasks.h"
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/booking/BookingFees.h"
#include "platform/foundation/Value.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/payment/PaymentSettlement.h"

namespace zv {

class BookingLaunchSettlement : public std::enable_shared_from_this<BookingLaunchSettlement> {
 public:
  static constexpr const char* kBookedTitle = "Booked";
  static constexpr const char* kBookedMessage = "Your %@ on %@ is booked: see your appointments.";
  static constexpr const char* kNotBookedTitle = "Not booked";
  static constexpr const char* kNotBookedMessage =
      "Your %@ on %@ was not booked. The fee you paid is kept for that time: choose it again to book it.";
  static constexpr const char* kBookingNotKnownTitle = "Booking not known";
  static constexpr const char* kBookingNotKnownMessage =
      "Whether your %@ on %@ was booked is not known yet: confirming that time again looks your appointments up "
      "first.";
  static constexpr const char* kFeePaidTitle = "Fee paid";
  static constexpr const char* kFeePaidMessage =
      "The fee for your %@ on %@ was paid: choose that time again to book it without paying twice.";
  static constexpr const char* kFeeNotTakenTitle = "Fee not taken";
  static constexpr const char* kFeeNotTakenMessage = "The fee for your %@ on %@ was not taken: you can pay it again.";
  static constexpr const char* kFeeHeldTitle = "Fee held for review";
  static constexpr const char* kFeeHeldMessage =
      "The card charge for your %@ on %@ is still held for review: it is not charged again.";
  static constexpr const char* kFeeNotKnownTitle = "Fee not known";
  static constexpr const char* kFeeNotKnownMessage =
      "Whether the fee for your %@ on %@ was paid is not known yet: choosing that time again asks the card gateway "
      "before anything more is charged.";
  static constexpr const char* kPaymentNotKnownMessage =
      "Whether the fee for your %@ on %@ was paid is not known yet: nothing more is charged for this appointment "
      "until the payment service says.";
  // The payment service took money for another amount than the fee's.
  static constexpr const char* kFeeOtherAmountTitle = BookingFees::kOtherAmountTitle;
  // A checkout order of a fee, which the service cannot be asked about:
  // told once, with the buyer's choice (here while it is the only one, and
  // on the fee screen of any time of its tab).
  static constexpr const char* kOrderNotKnownTitle = "Order not known";
  static constexpr const char* kOrderNotKnownMessage =
      "The checkout order for the fee of your %@ on %@ may have been placed; its answer was lost. If the checkout "
      "service's e-mail for it came, tap Order placed, then choose that time again to book it; if none came, tap "
      "Not placed. The fee screens of that tab ask the same.";
  // Such an order whose day has passed: nothing can be booked with it.
  static constexpr const char* kOrderEndedTitle = "Order ended";
  static constexpr const char* kOrderEndedMessage =
      "The checkout order for the fee of your %@ on %@ was never known to be placed, and that day has passed: "
      "nothing was booked with it. If the checkout service's e-mail says it was placed, ask the business about the "
      "fee.";
  static constexpr const char* kSeveralTitle = "Bookings";

  // Settles the open fee entries, if any; once a launch (LaunchTasks).
  static void start();
  // Under way (tests).
  static bool running();

 private:
  void next();
  void lookUpBooking();
  void askGateway();
  // The fee payments the library or the checkout pages left open.
  void nextRecord();
  void nextRecordAsked();
  void askCard();
  void askLibrary(const platform::PaymentRecord& record, BookingSlot slot);
  // Runs then once the tab's gateways are at hand (none without a session).
  bool withGateways(long long tab, void (BookingLaunchSettlement::*then)());
  void tell(const char* title, const char* message);
  void finish();

  std::vector<BookingFee> pending_;
  std::vector<platform::PaymentRecord> records_;
  std::optional<platform::PaymentRecord> record_;
  std::optional<BookingFee> current_;
  std::map<long long, std::optional<platform::Value>> gateways_;
  std::vector<LaunchTasks::Finding> told_;
  // The checkout orders told of (record ids).
  std::vector<std::string> orders_;
};

}  // namespace zv
