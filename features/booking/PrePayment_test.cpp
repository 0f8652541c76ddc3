/*
 * Plays the buyer's road from the booking wizard through the fee screen and the payment service's
 * page to the salon's booking, against a local server. The fee tests open the screen with
 * openPrePayment(), tap as a buyer would, pump the run loop until the answers land, and then
 * compare charges made, bookings posted and fee records left. Those counts hold the main rule: a
 * fee is paid once and booked once, even when an answer is lost or the app ends. An app's end is
 * imitated by resetting clients or stored defaults, so what survives must have been saved earlier.
 * The last group drives the Google Checkout client on its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "features/booking/BookingFees.h"
#include "features/booking/BookingLaunchSettlement.h"
#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/GCNetworkHandler.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/PaymentTabs.h"
#include "framework/shell/LaunchTasks.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Value;

// Types 1, 3 and 2 come out as the PayPal, card and Google Checkout buttons. Each record has its
// own id and key, so that a value landing in another gateway's field is noticed.
const char* const kPayPalRecord =
    R"({"gateway_type":"1","gateway_appid":"APP-PP","gateway_key":"shop@rosemary.example"})";
const char* const kCardRecord = R"({"gateway_type":"3","gateway_appid":"anet-login","gateway_key":"anet-key"})";
const char* const kCheckoutRecord = R"({"gateway_type":"2","gateway_appid":"1234567890","gateway_key":"gc-key"})";

// Adds two roads into uncertainty: a booking whose answer was lost, and a payment whose answer
// was. They return bool so that a test can stop with ASSERT_TRUE, because the ASSERT macros cannot
// be used inside a function that returns a value.
class PrePayment : public zvtest::PaymentTabs {
 protected:
  // The fee paid with PayPal, then the salon books and holds its answer
  // until the app has stopped waiting: the wizard says "not known".
  bool loseTheBookingsAnswer() {
    // Makes the server's salon remember what is posted, which is what a later look-up has to find.
    keepBookings();
    if (!openPrePayment()) return false;
    timeOutOnTheClockAfter(1);
    // The delay comes after the answer is worked out, so the salon has booked by the time the app
    // gives up. Without afterTheAnswer() this would not be the case of a booking made but not
    // heard of.
    server->setFault("/iphone/reserv_order.php", zvserver::Fault::delayed(std::chrono::seconds(60)).afterTheAnswer());
    if (!driver.tap("Pay with PayPal")) return false;
    {
      // Moves the clock only once a booking has been posted. Moved any sooner, it could time out
      // the payment's own requests, and the test would end in another state.
      zvtest::TimeOutWhenHeld held([&] { return !bookings().empty(); }, platform::Duration(1));
      if (!choosePayPal("Pay")) return false;
      EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
      // The wizard is back with its rows made anew: the Confirm button to retry
      // with is drawn at once, not a blank row waiting for its picture.
      EXPECT_GOLDEN(driver.tree(), "wizard-booking-lost");
    }
    settleAll();
    // Not a failure: the salon may have booked.
    EXPECT_EQ(alertText(), std::string(ReservationBookViewController::kBookingNotKnownTitle) + "|" +
                               ReservationBookViewController::kBookingNotKnownMessage + "|OK");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), wizard);
    EXPECT_EQ(bookings().size(), 1u);
    EXPECT_EQ(payPal->charges().size(), 1u);
    // From here on the salon answers promptly, so the next Confirm can look the booking up.
    server->clearFaults();
    // Repeats the two conditions that callers build on, because a failed EXPECT above does not
    // stop the test by itself.
    return top() == wizard && bookings().size() == 1u;
  }
  // Pay with PayPal approved on the service's page, its answer not known, and the
  // sheet closed: the screen's alert shows.
  bool closeTheSheetOnAPaymentNotKnown() {
    // The caller must already have opened the fee screen and set the library's reply to
    // DetailsLost; with a normal reply the text awaited below would not appear.
    if (!driver.tap("Pay with PayPal") || !choosePayPal("Pay")) return false;
    if (!runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; })) return false;
    return driver.tap(platform::PayPal::kCloseTitle) &&
           runUntil([] { return !platform::AlertView::visibleAlerts().empty(); });
  }
};

// The plain road without faults: gateways are asked, the fee is paid, the address goes up, the
// booking is posted. The payment's key AP-STANDIN1 has to travel the whole way, from the service's
// charge to the booking's "ti".
TEST_F(PrePayment, TheFeeIsPaidWithPayPalThenTheAddressGoesUpAndTheWizardBooks) {
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  EXPECT_GOLDEN(driver.tree(), "pre-payment-paypal");
  auto gateways = server->requestsTo("/iphone/reserv_payment_gateway.php");
  ASSERT_EQ(gateways.size(), 1u);
  EXPECT_TRUE(gateways[0].secure);
  EXPECT_EQ(gateways[0].query, (zvserver::NameValues{{"app_code", "salon"}, {"tab_id", "602"},
                                                     {"tk", "standin-session-ada"}}));

  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  auto& library = platform::PayPal::getPayPalInst();
  // Looks at the payment before the buyer approves it, to show that amount, recipient and currency
  // are already settled by the app and do not depend on what the page does.
  ASSERT_TRUE(library.currentPayment());
  EXPECT_EQ(library.currentPayment()->subTotal, "15.00");
  EXPECT_EQ(library.currentPayment()->recipient, "payments@rosemary.example");
  EXPECT_EQ(library.currentPayment()->paymentCurrency, "USD");
  ASSERT_TRUE(choosePayPal("Pay"));
  EXPECT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();

  EXPECT_EQ(payPal->charges(), (std::vector<std::string>{"paypal-library AP-STANDIN1 15.00 to payments@rosemary.example"}));
  EXPECT_EQ(top()->isKindOf("ReservationViewController"), true);
  auto billing = server->requestsTo("/iphone/appuser_action.php");
  ASSERT_EQ(billing.size(), 1u);
  EXPECT_EQ(billing[0].queryValue("action"), "21");
  // The address comes from the PayPal payment, with "Sam Buyer" split into f and l. Parts that
  // PayPal did not give are still sent, as empty values.
  EXPECT_EQ(billing[0].form, (zvserver::NameValues{{"f", "Sam"}, {"l", "Buyer"}, {"a1", "1 Quay Street"},
                                                   {"a2", ""}, {"cr", "US"}, {"ct", "Harbourtown"},
                                                   {"z", "95060"}, {"s", "CA"}, {"wc", ""}, {"fx", ""},
                                                   {"c", ""}}));
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "AP-STANDIN1");
  // A PayPal payment books with "cm" 1; the hand-over test further down passes 2 for its checkout
  // payment.
  EXPECT_EQ(booked[0].formValue("cm"), "1");
}

// The second Confirm finds the booking at the salon and finishes as if the first answer had
// arrived: the wizard closes, nothing is posted or charged again, and the fee record is dropped
// because its question is settled.
TEST_F(PrePayment, ABookingAnsweredTooLateIsNotKnownAndLookedUpNotPostedAgain) {
  ASSERT_TRUE(loseTheBookingsAnswer());
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
  EXPECT_EQ(bookings().size(), 1u);
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_TRUE(BookingFees::all().empty());
}

// Whatever became of the booking post's answer, the salon may have booked:
// the buyer hears "Booking not known", and the next Confirm looks the
// booking up before posting again, so there is one booking either way.
TEST_F(PrePayment, ABookingPostWithoutAReadableAnswerIsNotKnownAndBookedOnce) {
  // salonBooked says whether the post took effect before its answer was spoiled. It decides how
  // many posts the second Confirm should bring the total to.
  struct Case {
    const char* name;
    zvserver::Fault fault;
    bool salonBooked;
    // An answer that came but could not be read is not said to be late.
    const char* message = ReservationBookViewController::kBookingNotKnownMessage;
  };
  // Only the 500 row lacks afterTheAnswer(), so there the salon never handles the post. In the
  // others it has booked and just the reply is damaged. Only the garbled row has an answer that
  // arrived whole but unreadable, hence its own message.
  const Case cases[] = {
      {"500", zvserver::Fault::httpStatus(500), false},
      {"dropped", zvserver::Fault::droppedConnection().afterTheAnswer(), true},
      {"cut", zvserver::Fault::truncatedBody().afterTheAnswer(), true},
      {"garbled", zvserver::Fault::garbageBody().afterTheAnswer(), true,
       ReservationBookViewController::kBookingUnreadableMessage},
      {"late", zvserver::Fault::delayed(std::chrono::seconds(60)).afterTheAnswer(), true},
  };
  timeOutOnTheClockAfter(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each case starts from a salon without bookings; one left over from the case before would
      // be found by the look-up and hide a missing post. The lock is released before anything is
      // sent.
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    keepBookings();
    // A service without a fee: Confirm posts the booking at once.
    open<ReservationViewController>(salonTab());
    ASSERT_TRUE(driver.tap("Schedule Reservation"));
    settleAll();
    wizard = std::dynamic_pointer_cast<ReservationBookViewController>(top());
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(driver.tap("1. Select a Location"));
    ASSERT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
    // A fee of "0" sends Confirm straight to the booking, so payment plays no part in this test.
    wizard->setService(Value{{"id", "31"}, {"name", "Cut & finish"}, {"price", "42"}, {"reserv_fee", "0"}});
    wizard->setApptDate({1388415600});
    // Times are minutes after midnight: 540 is 9:00 and 570 is 9:30.
    wizard->setApptTime(Value{{"from", "540"}, {"to", "570"}});
    wizard->setBookStep(3);
    // The step was set directly rather than by tapping, so the table is told to draw its rows
    // again before CONFIRM can be tapped.
    wizard->bookTableView->reloadData();
    // bookings() counts posts in the server's log. Clearing it drops the posts of the previous
    // case, so the counts below belong to this one.
    server->clearLog();
    server->setFault("/iphone/reserv_order.php", c.fault);
    {
      // Only an answer that never comes needs the clock moved on: moved
      // while another answer is on its way, it would time that one out first.
      std::optional<zvtest::TimeOutWhenHeld> held;
      if (std::string(c.name) == "late") held.emplace([&] { return !bookings().empty(); }, platform::Duration(1));
      ASSERT_TRUE(driver.tap("CONFIRM"));
      settleAll();
    }
    EXPECT_EQ(alertText(), std::string(ReservationBookViewController::kBookingNotKnownTitle) + "|" + c.message + "|OK");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), wizard);
    auto fees = BookingFees::all();
    ASSERT_EQ(fees.size(), 1u);
    // The mark is kept in a fee record although there is no fee to pay. It is what makes the next
    // Confirm look for the booking before posting.
    EXPECT_TRUE(fees[0].postUnanswered);
    server->clearFaults();
    // Confirm again: looked up first, posted again only when the salon has no such booking.
    ASSERT_TRUE(driver.tap("CONFIRM"));
    settleAll();
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty()) << alertText();
    EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
    // For "500" the look-up finds nothing and the booking is posted again: two posts, one booking.
    // For "dropped" the look-up finds it: one post, one booking.
    EXPECT_EQ(bookings().size(), c.salonBooked ? 1u : 2u);
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      EXPECT_EQ(booked.size(), 1u);
    }
    EXPECT_TRUE(BookingFees::all().empty());
    closeTab();
  }
}

// Choosing another time does not get round an open question. Confirm looks up the first booking,
// finds it and says so, and stops there, before any fee screen for the new time. The record goes
// away because the first booking is now known.
TEST_F(PrePayment, ABookingNotKnownIsLookedUpBeforeAnotherTimeIsPaidForOrBooked) {
  ASSERT_TRUE(loseTheBookingsAnswer());
  // The buyer, believing it failed, picks another time of the same service.
  wizard->setApptTime(platform::Value{{"from", "600"}, {"to", "630"}});
  wizard->bookTableView->reloadData();
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_EQ(alertText(), std::string(ReservationBookViewController::kAlreadyBookedTitle) + "|" +
                             ReservationBookViewController::kAlreadyBookedMessage + "|OK");
  EXPECT_EQ(top(), wizard) << "no pre-payment for the other time";
  EXPECT_EQ(bookings().size(), 1u);
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_TRUE(BookingFees::all().empty());
}

TEST_F(PrePayment, APaidFeeOutlivesARefusalLeavingAndQuittingAndIsNotAskedForAgain) {
  // A refusal the app can read is a definite answer, unlike the damaged ones above: nothing was
  // booked, so the paid fee is free to be used again.
  keepBookings(R"([{"error":"Slot taken"}])");
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(choosePayPal("Pay"));
  EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  // A refusal in words books nothing.
  EXPECT_EQ(top(), wizard);
  EXPECT_FALSE(platform::AlertView::visibleAlerts().empty());
  platform::AlertView::discardAll();
  ASSERT_EQ(bookings().size(), 1u);

  // Another service is another fee; coming back to this one finds the paid fee.
  Value service = wizard->service;
  // The fee is 15.00 here too, so a match by amount alone would wrongly find it paid. What differs
  // is the service id, 33.
  wizard->setService(Value{{"id", "33"}, {"name", "Cut"}, {"price", "40"}, {"reserv_fee", "15.00"}});
  EXPECT_EQ(wizard->confirmDecision(), ReservationBookViewController::ConfirmStep::Pay);
  wizard->setService(service);
  EXPECT_EQ(wizard->confirmDecision(), ReservationBookViewController::ConfirmStep::Book);

  // The wizard is left and the app ends, saving nothing on the way out: the
  // fee was on disk already. The next run books the same slot without a second fee.
  ASSERT_TRUE(driver.goBack());
  settleAll();
  // Drops the defaults held in memory without saving them first. The fee found on the next line
  // must therefore have been written at the time it was paid.
  platform::UserDefaults::resetStandard();
  ASSERT_EQ(BookingFees::all().size(), 1u);
  keepBookings();
  // No fee screen is returned because the paid fee is found and Confirm goes straight on to book.
  EXPECT_FALSE(openPrePayment());
  EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
  auto booked = bookings();
  // Two posts are logged: the first is the one refused with "Slot taken", the second books with
  // the key and amount of the payment already made.
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_EQ(booked[1].formValue("ti"), "AP-STANDIN1");
  EXPECT_EQ(booked[1].formValue("pa"), "15.00");
  // The one request dates from the first visit; a slot whose fee is paid has no need to ask for
  // gateways.
  EXPECT_EQ(server->requestsTo("/iphone/reserv_payment_gateway.php").size(), 1u);
  EXPECT_TRUE(BookingFees::all().empty());
}

TEST_F(PrePayment, ADeclinedOrCancelledPayPalPaymentSaysSoAndKeepsTheButton) {
  struct Case {
    const char* button;  // on the service's page
    zvserver::PaymentImitations::LibraryReply reply;
    const char* alert;
  };
  // In the cancelling row the reply is left at Complete, since the buyer leaves the page and the
  // outcome must come from that and not from the service.
  const Case cases[] = {
      {"Cancel and return to the merchant", zvserver::PaymentImitations::LibraryReply::Complete,
       "Order canceled|You canceled your order. Touch \"Pay with PayPal\" to try again.|OK"},
      {"Pay", zvserver::PaymentImitations::LibraryReply::Failed,
       "Order failed|Your order failed. Touch \"Pay with PayPal\" to try again.|OK"},
  };
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  // Both cases run on one fee screen, so the second also shows that the button still works after
  // the first failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    payPal->libraryReply = c.reply;
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_TRUE(choosePayPal(c.button));
    EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    settleAll();
    EXPECT_EQ(alertText(), c.alert);
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), payment);
    // The status has to return to None; a cancelled or failed result left behind would be carried
    // into the next attempt.
    EXPECT_EQ(payment->status, platform::PayPalPaymentStatus::None);
  }
  EXPECT_TRUE(server->requestsTo("/iphone/appuser_action.php").empty());
  EXPECT_TRUE(bookings().empty());
  EXPECT_TRUE(payPal->charges().empty());
  // The library closing without having reported anything changes nothing.
  payment->paymentLibraryExit();
  settleAll();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_EQ(top(), payment);
}

TEST_F(PrePayment, AFeeWhoseAnswerWasLostIsCheckedLaterAndBookedOnce) {
  keepBookings();
  // The service takes the money, as the single charge counted at the end shows, but the app is
  // left without the answer that would tell it so.
  payPal->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  // The buyer closes the sheet without an answer: not known, and a way to ask.
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  EXPECT_EQ(alertText(), std::string(platform::PayPalOrderAlert::kNotKnownTitle) + "|" +
                             platform::PayPalOrderAlert::kNotKnownMessage + "|OK");
  // alertText() shows only the OK button, so the second one is checked by its index.
  EXPECT_EQ(shownAlert()->buttonTitleAtIndex(1), platform::PayPalOrderAlert::kCheckButton);
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(top(), payment);
  // Paying again is not a second payment: the same question comes back.
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  // No sheet means that no payment was started. The Pay request counted on the next line is the
  // one from the first attempt.
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
  ASSERT_TRUE(driver.pressAlertButton("Check"));
  EXPECT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();
  EXPECT_EQ(payPal->charges().size(), 1u);
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "AP-STANDIN1");
  EXPECT_EQ(booked[0].formValue("cm"), "1");
}

// The same uncertainty carried across a restart. The buyer leaves in the ordinary way and the
// defaults are saved before they are dropped; the next test does without that saving.
TEST_F(PrePayment, AFeeNotKnownOutlivesLeavingAndQuittingAndIsCheckedNotPaidAgain) {
  keepBookings();
  payPal->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openPrePayment());
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  // The buyer leaves the screen, the app quits, and the same slot's fee is to be paid again.
  ASSERT_TRUE(driver.goBack());
  settleAll();
  platform::UserDefaults::standard().synchronize();
  platform::UserDefaults::resetStandard();
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  // The alert returns with no payment in progress, so the new screen must have recognised the fee
  // from what was stored.
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  EXPECT_EQ(alertText(), std::string(platform::PayPalOrderAlert::kNotKnownTitle) + "|" +
                             platform::PayPalOrderAlert::kNotKnownMessage + "|OK");
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
  ASSERT_TRUE(driver.pressAlertButton(platform::PayPalOrderAlert::kCheckButton));
  EXPECT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();
  EXPECT_EQ(payPal->charges().size(), 1u);
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "AP-STANDIN1");
  EXPECT_TRUE(BookingFees::all().empty());
}

// The sheet shows "not known" when the app ends: Close is never tapped, and
// the next launch asks about the payment instead of paying the fee again.
TEST_F(PrePayment, AFeeNotKnownWhenTheAppEndsIsCheckedNotPaidAgain) {
  keepBookings();
  // The details are lost after the charge, so the money has gone when the app ends. A second Pay
  // request would take the fee twice.
  payPal->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openPrePayment());
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(choosePayPal("Pay"));
  ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  // The app ends here: nothing more is said to the screen, nothing saved on the way out.
  platform::PayPal::reset();
  platform::AlertView::discardAll();
  closeTab();
  // Nothing is synchronized beforehand. The payment's record must have reached the disk while the
  // payment was under way, or the next run would know nothing of it and charge again.
  platform::UserDefaults::resetStandard();
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  EXPECT_EQ(alertText(), std::string(platform::PayPalOrderAlert::kNotKnownTitle) + "|" +
                             platform::PayPalOrderAlert::kNotKnownMessage + "|OK");
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u) << "no second payment";
  ASSERT_TRUE(driver.pressAlertButton(platform::PayPalOrderAlert::kCheckButton));
  EXPECT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();
  EXPECT_EQ(payPal->charges().size(), 1u);
  ASSERT_EQ(bookings().size(), 1u);
  EXPECT_TRUE(BookingFees::all().empty());
  // Two stores are involved, the booking fees and the payment records. Both must be empty at the
  // end, since a payment record left behind would be asked about again later.
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
}

// The 9:00 fee's library payment is not known; the buyer picks 10:00.
// Nothing is charged for 10:00 while the service cannot say; once it says
// paid, that payment books 10:00 instead of a second one.
TEST_F(PrePayment, AnotherTimeWaitsForALibraryFeeNotKnownAndIsPaidByItOnceKnown) {
  keepBookings();
  payPal->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openPrePayment());
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  closeTab();
  ASSERT_EQ(payPal->charges().size(), 1u);

  // Keeps the service from saying what became of the first payment, so the app can neither use it
  // nor rule it out.
  server->setFault("/paypal-payments/PaymentDetails", zvserver::Fault::httpStatus(503));
  // 600 to 630 is 10:00 to 10:30, the same service and fee at another time.
  auto other = openPrePayment("15.00", "600", "630");
  ASSERT_TRUE(other);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  EXPECT_EQ(shownAlert()->title, PaymentIntegrateViewController::kOtherFeeNotKnownTitle);
  EXPECT_GOLDEN(driver.tree(), "another-time-fee-not-known");
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(top(), other);
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u) << "no second payment";
  EXPECT_TRUE(bookings().empty());

  server->clearFaults();
  // The same button asks about the old payment first. It is now reported as paid, so the tap ends
  // in a booking without a sheet or a new charge.
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, PaymentIntegrateViewController::kOtherFeeUsedTitle);
  // The buyer is told which time the money was first paid for, so the message names 9:00 although
  // 10:00 is being booked.
  EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  // The time booked is the new one while the payment's key is the old one, which shows that the
  // payment moved to the other slot.
  EXPECT_EQ(booked[0].formValue("tf"), "600");
  EXPECT_EQ(booked[0].formValue("ti"), "AP-STANDIN1");
  EXPECT_TRUE(BookingFees::all().empty());
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
}

// A fee paid through the payment library whose answer was lost when the
// app ended is named at the next launch: asked of the service by its pay
// key, not known stays so, and paid books that time with it, once.
TEST_F(PrePayment, AFeeOfThePaymentLibraryLeftOpenIsNamedAtTheNextLaunch) {
  keepBookings();
  payPal->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openPrePayment());
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(choosePayPal("Pay"));
  ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  // Dropping the library without closing its sheet leaves the payment open, as an app that ends
  // would.
  platform::PayPal::reset();
  platform::AlertView::discardAll();
  closeTab();
  // Imitates a launch: the tasks are reset so that they can run again, and tabsShown() sets them
  // off. Alerts must be cleared before it is called, because it waits for an alert to show and an
  // old one would end that wait at once.
  auto relaunch = [&] {
    platform::PayPal::reset();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    settleAll();
    // The launch's check must have finished, whether or not the service gave an answer; one still
    // running would get in the way of the next launch.
    EXPECT_FALSE(BookingLaunchSettlement::running());
  };
  // The service does not answer the look-up either.
  server->setFault("/paypal-payments/PaymentDetails", zvserver::Fault::httpStatus(503));
  relaunch();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, BookingLaunchSettlement::kFeeNotKnownTitle);
  EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
  platform::AlertView::discardAll();
  // It answers at the next launch.
  server->clearFaults();
  relaunch();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, BookingLaunchSettlement::kFeePaidTitle);
  platform::AlertView::discardAll();
  // The same time chosen again books with that payment: no fee screen.
  EXPECT_FALSE(openPrePayment());
  // The booking is posted without a fee screen, so the test waits for the post itself before
  // reading its fields.
  ASSERT_TRUE(runUntil([&] { return bookings().size() == 1u; }));
  settleAll();
  EXPECT_EQ(bookings()[0].formValue("cm"), "1");
  EXPECT_FALSE(bookings()[0].formValue("ti").value_or("").empty());
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
  EXPECT_TRUE(BookingFees::all().empty());
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
}

// The payment library's completion names another amount than the fee's
// (0.01 USD for 15.00): money went, and it is not the fee. The fee screen's
// Check and the next launch say what the service reports and what to do;
// nothing is booked with it, the fee is not paid again, and another time of
// the tab is not charged while it stands.
TEST_F(PrePayment, AFeeTheServiceTookForAnotherAmountIsNeverTakenAsPaid) {
  keepBookings();
  // The service reports a completed payment of 0.01 USD, while the fee stays 15.00.
  payPal->answerGrossAmount("0.01", "USD");
  ASSERT_TRUE(openPrePayment());
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(choosePayPal("Pay"));
  // The sheet says something else here than in the lost answer tests: the payment is known, and it
  // is the amount that is wrong.
  ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kOtherAmountText) != nullptr; }));
  ASSERT_TRUE(driver.tap(platform::PayPal::kCloseTitle));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  // Checking asks the service again. The answer is clear but does not settle the fee, so a
  // different alert follows and the screen stays.
  ASSERT_TRUE(driver.pressAlertButton(platform::PayPalOrderAlert::kCheckButton));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, BookingFees::kOtherAmountTitle);
  EXPECT_NE(shownAlert()->message.find("reports a payment of 0.01 USD, not the fee"), std::string::npos)
      << shownAlert()->message;
  EXPECT_GOLDEN(driver.tree(), "fee-another-amount");
  platform::AlertView::discardAll();
  // Another tap must not open the sheet. The payment made is neither accepted nor forgotten, so
  // the fee is not charged anew.
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  settleAll();
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet()) << "not paid again";
  platform::AlertView::discardAll();
  closeTab();

  platform::PayPal::reset();
  // A launch brings the matter up again: having been told once does not close it.
  LaunchTasks::reset();
  LaunchTasks::tabsShown();
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, BookingFees::kOtherAmountTitle);
  EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
  platform::AlertView::discardAll();

  auto other = openPrePayment("15.00", "600", "630");
  ASSERT_TRUE(other);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  // For another time, a payment of the wrong amount holds things up just as an unknown one does,
  // under the same title.
  EXPECT_EQ(shownAlert()->title, PaymentIntegrateViewController::kOtherFeeNotKnownTitle);
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u) << "no second payment";
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_TRUE(bookings().empty());
}

// A time already among the buyer's appointments is said before any fee:
// no fee screen, no gateways asked, nothing paid.
TEST_F(PrePayment, ATimeTheBuyerAlreadyHoldsIsSaidBeforeAnyFee) {
  keepBookings();
  {
    // Puts an appointment at the 9:00 slot that openPrePayment() picks by default. Its service has
    // another name, so it is the time that clashes and not the service. The lock is needed because
    // the server reads this list.
    std::lock_guard<std::mutex> lock(bookedMutex);
    booked.push_back(Value{{"id", "7101"},
                           {"date", "2013-12-30"},
                           {"time_from", "540"},
                           {"time_to", "570"},
                           {"service_name", "Colour refresh"}});
  }
  // The wizard stops at Confirm, so there is no fee screen to return.
  EXPECT_FALSE(openPrePayment());
  EXPECT_EQ(alertText(), std::string(ReservationBookViewController::kAlreadyBookedTitle) + "|" +
                             ReservationBookViewController::kTimeHeldMessage + "|OK");
  EXPECT_EQ(top(), wizard);
  EXPECT_TRUE(server->requestsTo("/iphone/reserv_payment_gateway.php").empty());
  EXPECT_TRUE(bookings().empty());
  platform::AlertView::discardAll();
  // Another time of the same day is paid for as ever.
  EXPECT_TRUE(openPrePayment("15.00", "600", "630"));
}

// PayPal is preferred to the card, and the card to Google Checkout. The rows list the preferred
// record last, so taking the first one read would fail.
TEST_F(PrePayment, OneWayToPayIsOfferedByPreference) {
  struct Case {
    std::string reply;
    const char* button;
    // Without a way to pay, the buyer is told why.
    const char* alert = "";
  };
  // A null button means that no way to pay is offered. An unknown type is passed over without an
  // alert, whereas a refusal or an unreadable answer is explained. An error in words is shown as
  // it stands; the code "1" gets a general sentence.
  const Case cases[] = {
      {std::string("[") + kCardRecord + "," + kPayPalRecord + "]", "Pay with PayPal"},
      {std::string("[") + kCheckoutRecord + "," + kCardRecord + "]", "Pay by Card"},
      {std::string("[") + kCheckoutRecord + "]", "Google Checkout"},
      {R"([{"gateway_type":"7","gateway_appid":"x","gateway_key":"y"}])", nullptr},
      {R"([{"error":"1"}])", nullptr, "Fail|The salon refused the request.|OK"},
      {R"({"error":"Payments are closed today"})", nullptr, "Fail|Payments are closed today|OK"},
      {"not json", nullptr, "Fail|The salon's answer could not be read. Please try again.|OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    writeFixture(kGatewayFixture, c.reply);
    auto payment = openPrePayment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(static_cast<bool>(payment->payButton), c.button != nullptr);
    // Looks for all the titles, so that a second button beside the right one is also caught. The
    // test for null comes first, since a null title must not be compared as a string.
    for (const char* other : {"Pay with PayPal", "Pay by Card", "Google Checkout"})
      EXPECT_EQ(driver.findText(other) != nullptr, c.button && std::string(other) == c.button) << other;
    EXPECT_EQ(alertText(), c.alert);
    platform::AlertView::discardAll();
  }
}

// With no endpoints PayPal cannot be used, so it is passed over although the salon lists it and it
// would be preferred. The card form must then open from the button that took its place.
TEST_F(PrePayment, WithoutThePayPalServiceTheNextWayToPayIsOffered) {
  platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live, {"", ""});
  writeFixture(kGatewayFixture, std::string("[") + kCardRecord + "," + kPayPalRecord + "]");
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  EXPECT_FALSE(driver.findText("Pay with PayPal"));
  ASSERT_TRUE(driver.tap("Pay by Card"));
  settleAll();
  EXPECT_TRUE(top()->isKindOf("ANetPaymentViewController"));
}

// The records are read in both orders because a field shared between gateways would keep whichever
// value was read last, and one order alone could hide that.
TEST_F(PrePayment, EachGatewayKeepsItsOwnKeysWhateverTheOrder) {
  for (const auto& reply : {std::string("[") + kPayPalRecord + "," + kCardRecord + "," + kCheckoutRecord + "]",
                            std::string("[") + kCheckoutRecord + "," + kCardRecord + "," + kPayPalRecord + "]"}) {
    SCOPED_TRACE(reply);
    writeFixture(kGatewayFixture, reply);
    auto payment = openPrePayment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->paypalRecipient, "shop@rosemary.example");
    EXPECT_EQ(payment->authorizeTransKey, "anet-key");
    EXPECT_EQ(payment->merchantKey, "gc-key");
  }
}

// Error "9" is singled out from other refusals: it ends the session, and no "Fail" alert appears
// as it does for "1".
TEST_F(PrePayment, AnExpiredSessionOffersNothingAndLogsOut) {
  writeFixture(kGatewayFixture, R"([{"error":"9"}])");
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  EXPECT_FALSE(payment->payButton);
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

// The text is accepted only if it is an exact number of cents. Spaces around it and extra zeros
// are harmless, so "7.1000" gives "7.10", and an empty fee counts as "0.00". " 7.005" would need
// rounding and is refused. "1e309" and "nan" are refused too, although a general number parser may
// accept such forms.
TEST_F(PrePayment, TheFeeIsTheServersExactAmountOrNone) {
  struct Case {
    const char* server;
    std::optional<std::string> fee;  // none: the service cannot be booked
  };
  const Case cases[] = {{"15.00", "15.00"},    {"12.5", "12.50"},   {"25", "25.00"},        {" 7.10 ", "7.10"},
                        {"7.1000", "7.10"},    {"", "0.00"},        {"0", "0.00"},          {" 7.005", std::nullopt},
                        {"0.994", std::nullopt}, {"abc", std::nullopt}, {"-3", std::nullopt}, {"3.10 USD", std::nullopt},
                        {".5", std::nullopt},  {"1,000.00", std::nullopt}, {"1e309", std::nullopt}, {"nan", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(PaymentIntegrateViewController::feeText(c.server), c.fee) << c.server;
}

TEST_F(PrePayment, ThePayPalNameIsSplitIntoFirstAndLastWord) {
  struct Case {
    const char* name;
    const char* first;
    const char* last;
  };
  // The second word becomes the last name and later words are left out, as "Sam de Buyer" shows.
  // An empty name gives two empty parts.
  const Case cases[] = {{"Sam", "Sam", ""}, {"Sam Buyer", "Sam", "Buyer"}, {"Sam de Buyer", "Sam", "de"}, {"", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentIntegrateViewController payment;
    platform::PayPalAmounts given{"USD", "15.00", "0.00", "1.00"};
    auto answered = payment.adjustAmountsForAddress({c.name, "1 Quay Street", "", "Harbourtown", "CA", "95060", "US"},
                                                    given);
    // Amount and shipping come back as given. The call serves to pick up the address and does not
    // alter what is paid.
    EXPECT_EQ(answered.amount, "15.00");
    EXPECT_EQ(answered.shipping, "1.00");
    EXPECT_EQ(payment.billAddress["firstname"], c.first);
    EXPECT_EQ(payment.billAddress["lastname"], c.last);
  }
}

TEST_F(PrePayment, TheBillingBodyFillsMissingKeysWithEmptyValues) {
  PaymentIntegrateViewController payment;
  payment.billAddress = {{"firstname", "Zoë"}, {"city", "Harbour & Town"}, {"phone", "555-333-1122"}};
  // The keys have a fixed order and all of them are sent, empty when unknown. The values are
  // form-encoded: a space becomes "+", "&" becomes "%26" so that it does not split the pair, and
  // "ë" goes as its two UTF-8 bytes.
  EXPECT_EQ(payment.billingBody(), "f=Zo%C3%AB&l=&a1=&a2=&cr=&ct=Harbour+%26+Town&z=&s=&wc=&fx=&c=555-333-1122");
}

// A paid fee reaches the wizard once, whichever layout holds the screens.
TEST_F(PrePayment, ACompletedCardOrCheckoutStepIsHandedOverOnceInBothLayouts) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid" : "tab bar");
    // The fee screen is always opened in the tab bar layout, and the layout under test is switched
    // on only for the hand-over.
    shell->grid = false;
    server->clearLog();
    auto payment = openPrePayment();
    ASSERT_TRUE(payment);
    shell->grid = grid;
    // Reported twice on purpose: the second report must not book again.
    payment->paymentCompleted("GC-SERIAL-1", "2");
    payment->paymentCompleted("GC-SERIAL-1", "2");
    // In the grid the fee screen stays on top after completion, and the wizard books only when it
    // hears that it will appear. In the tab bar layout nothing further is needed.
    if (grid) {
      // The container tells the wizard below that it shows again.
      EXPECT_EQ(top(), payment);
      wizard->childViewWillAppear(false);
    }
    settleAll();
    auto booked = bookings();
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].formValue("ti"), "GC-SERIAL-1");
    EXPECT_EQ(booked[0].formValue("cm"), "2");
    // Nothing filled the billing address on this road, so none went up.
    EXPECT_TRUE(server->requestsTo("/iphone/appuser_action.php").empty());
  }
}

TEST_F(PrePayment, AGoogleCheckoutRefusalIsShownAndTheButtonStays) {
  writeFixture(kGatewayFixture, std::string("[") + kCheckoutRecord + "]");
  // Replaces the checkout service's usual reply with a refusal. The encoded "%3D" at the end must
  // reach the alert as "=", which shows that the message is decoded.
  server->setHandler("/checkout/api", [](const zvserver::RecordedRequest&) {
    return zvserver::Reply{200, "application/x-www-form-urlencoded",
                           "_type=error&error-message=Merchant%20key%20refused%3D&serial-number=s-9"};
  });
  auto payment = openPrePayment("12.5");
  ASSERT_TRUE(payment);
  // The button's picture is loaded separately, so the test waits for it and taps the button in its
  // final state.
  ASSERT_TRUE(runUntil([&] {
    settleAll();
    return payment->payButton->currentBackgroundImage() != nullptr;
  }));
  ASSERT_TRUE(driver.tapView(payment->payButton));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Payment failed|Merchant key refused=|OK");
  EXPECT_EQ(top(), payment);
  auto posts = server->requestsTo("/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].secure);
  EXPECT_EQ(posts[0].header("Authorization"), "Basic " + platform::base64Encode("1234567890:gc-key"));
  // The salon's "12.5" is sent to the service as "12.50", the same exact amount that the fee
  // screen works with.
  EXPECT_EQ(posts[0].formValue("shopping-cart.items.item-1.unit-price"), "12.50");
}

// The cart goes to the checkout service to be given its buy page (nothing
// is charged there); a reply that trickles ends at the client's deadline,
// on the run loop's clock, and the buyer is told and can try again.
TEST_F(PrePayment, ACheckoutWhoseReplyTricklesEndsAtItsDeadlineAndSaysSo) {
  writeFixture(kGatewayFixture, std::string("[") + kCheckoutRecord + "]");
  const std::string api = "/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890";
  server->setHandler(api, [](const zvserver::RecordedRequest&) {
    return zvserver::Reply{200, "application/x-www-form-urlencoded",
                           "_type=error&error-message=Merchant%20key%20refused&serial-number=s-9"};
  });
  server->setFault(api, zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  auto payment = openPrePayment("12.5");
  ASSERT_TRUE(payment);
  ASSERT_TRUE(runUntil([&] {
    settleAll();
    return payment->payButton->currentBackgroundImage() != nullptr;
  }));
  ASSERT_TRUE(driver.tapView(payment->payButton));
  // The request must have reached the server before the clock moves; otherwise the deadline would
  // be tested on a request not yet sent.
  ASSERT_TRUE(runUntil([&] { return server->requestsTo(api).size() == 1u; }));
  // Stops one second short of the deadline and then adds that second. The two steps show that the
  // request is neither given up early nor left running beyond it.
  platform::RunLoop::main().advance(platform::Duration(GCNetworkHandler::kDeadlineSeconds - 1));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty()) << "still within the deadline";
  EXPECT_TRUE(GCNetworkHandler::sharedInstance().isRequestRunning());
  platform::RunLoop::main().advance(platform::Duration(1));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  // The deadline's failure, not the service's refusal trickling to its end.
  EXPECT_EQ(alertText(), "Payment failed|The request did not finish within its deadline.|OK");
  EXPECT_FALSE(GCNetworkHandler::sharedInstance().isRequestRunning());
  platform::AlertView::discardAll();
  EXPECT_EQ(top(), payment);
  // The button still offers the checkout.
  server->clearFaults();
  ASSERT_TRUE(driver.tapView(payment->payButton));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Payment failed|Merchant key refused|OK");
  // The second request shows that the earlier failure left the client free. This time the
  // service's own refusal is shown.
  EXPECT_EQ(server->requestsTo(api).size(), 2u);
}

// A missing picture must not leave a blank button. It keeps its title and has no background, and
// the failed picture is not asked for a second time.
TEST_F(PrePayment, TheCheckoutButtonKeepsItsTitleWhenItsPictureFails) {
  writeFixture(kGatewayFixture, std::string("[") + kCheckoutRecord + "]");
  server->setFault("/checkout/buttons/checkout.gif", zvserver::Fault::httpStatus(404));
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  settleAll();
  ASSERT_TRUE(runUntil([&] { return server->requestsTo("/checkout/buttons/checkout.gif").size() == 1; }));
  settleAll();
  EXPECT_TRUE(driver.findText("Google Checkout"));
  EXPECT_FALSE(payment->payButton->currentBackgroundImage());
  auto asked = server->requestsTo("/checkout/buttons/checkout.gif");
  EXPECT_EQ(asked[0].query, (zvserver::NameValues{{"merchant_id", "1234567890"}, {"w", "180"}, {"h", "46"},
                                                  {"style", "trans"}, {"variant", "text"}, {"loc", "en_US"}}));
}

// The picture is the button's blue ground: the title over it is white, not the
// plain button's grey.
TEST_F(PrePayment, TheCheckoutButtonsTitleReadsOverItsPicture) {
  writeFixture(kGatewayFixture, std::string("[") + kCheckoutRecord + "]");
  auto payment = openPrePayment();
  ASSERT_TRUE(payment);
  ASSERT_TRUE(runUntil([&] { return payment->payButton->currentBackgroundImage() != nullptr; }));
  EXPECT_TRUE(driver.findText("Google Checkout"));
  EXPECT_EQ(payment->payButton->titleColorForState(platform::ControlStateNormal), std::optional{platform::Color::whiteColor()});
}

// The client on its own, against the stand-in's handlers.
class CheckoutClientReplies : public PrePayment {};

// Keeps all replies instead of the last one, so that a test can tell one delivery from two, or
// from none. Each is either the pairs that were read or an error.
struct RecordingCheckoutDelegate : GoogleCheckoutResponseHandler {
  void googleCheckoutResponseReceived(const std::variant<GCReply, platform::Error>& reply) override {
    replies.push_back(reply);
  }
  std::vector<std::variant<GCReply, platform::Error>> replies;
};

TEST_F(CheckoutClientReplies, TheCartGoesAsNameValuePairsWithBasicCredentials) {
  auto& client = GCNetworkHandler::sharedInstance();
  client.merchantId = "1234567890";
  // With the id and colon this makes 71 bytes, or 96 characters of Base64. That is longer than the
  // line length at which some encoders wrap, and a line break would spoil the header; the search
  // for '\n' below guards against it.
  client.merchantKey = std::string(60, 'k');
  client.isSandBox = true;
  ShoppingCartItem fee;
  fee.ItemName = "Pre-Payment";
  fee.ItemDescription = "Cut & finish = best";
  fee.setUnitPrice(25);
  fee.Quantity = 1;
  ShoppingCartItem second = fee;
  // Gives a second item with text beyond ASCII, to check both the numbering and the encoding.
  second.ItemName = "Zoë's extra";
  CheckoutShoppingCart cart;
  cart.shoppingCart.addShoppingCartItem(fee);
  cart.shoppingCart.addShoppingCartItem(second);
  auto delegate = std::make_shared<RecordingCheckoutDelegate>();
  client.doGoogleCheckoutWithRequest(cart, delegate);
  ASSERT_TRUE(runUntil([&] { return !delegate->replies.empty(); }));
  auto posts = server->requestsTo("/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  // Finding the prefix at position 0 means that the body starts with it: the type has to be the
  // first pair.
  EXPECT_EQ(posts[0].body.rfind("_type=checkout-shopping-cart&", 0), 0u);
  // Compared as sets, because the order of the remaining pairs does not matter. Items are numbered
  // from 1.
  std::set<std::pair<std::string, std::string>> pairs(posts[0].form.begin(), posts[0].form.end());
  std::set<std::pair<std::string, std::string>> expected{
      {"_type", "checkout-shopping-cart"},
      {"shopping-cart.items.item-1.item-name", "Pre-Payment"},
      {"shopping-cart.items.item-1.item-description", "Cut & finish = best"},
      {"shopping-cart.items.item-1.unit-price", "25.00"},
      {"shopping-cart.items.item-1.unit-price.currency", "USD"},
      {"shopping-cart.items.item-1.quantity", "1"},
      {"shopping-cart.items.item-2.item-name", "Zoë's extra"},
      {"shopping-cart.items.item-2.item-description", "Cut & finish = best"},
      {"shopping-cart.items.item-2.unit-price", "25.00"},
      {"shopping-cart.items.item-2.unit-price.currency", "USD"},
      {"shopping-cart.items.item-2.quantity", "1"}};
  EXPECT_EQ(pairs, expected);
  std::string auth = posts[0].header("Authorization").value_or("");
  EXPECT_EQ(auth, "Basic " + platform::base64Encode("1234567890:" + std::string(60, 'k')));
  EXPECT_EQ(auth.find('\n'), std::string::npos);
  ASSERT_TRUE(std::holds_alternative<GCReply>(delegate->replies[0]));
  EXPECT_EQ(std::get<GCReply>(delegate->replies[0]).at("_type"), "checkout-redirect");
  // The serial number is taken from the reply and kept on the client after the delegate has been
  // told.
  EXPECT_EQ(client.serialNumber, "standin-serial-1");
}

// The sandbox addresses have an extra "/checkout" in front of the path and the live ones do not,
// so swapping the host alone would not be enough. A port given with the host is kept.
TEST_F(CheckoutClientReplies, LiveAndSandboxAddresses) {
  auto& settings = BookingPaymentSettings::shared();
  settings.googleCheckoutLiveHost = "checkout.live.example";
  settings.googleCheckoutSandboxHost = "sandbox.example:8443";
  auto& client = GCNetworkHandler::sharedInstance();
  client.merchantId = "1234567890";
  client.isSandBox = true;
  EXPECT_EQ(client.checkoutURL(),
            "https://sandbox.example:8443/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890");
  EXPECT_EQ(client.notificationURL(),
            "https://sandbox.example:8443/checkout/api/checkout/v2/reportsForm/Merchant/1234567890");
  client.isSandBox = false;
  EXPECT_EQ(client.checkoutURL(), "https://checkout.live.example/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890");
  EXPECT_EQ(client.notificationURL(), "https://checkout.live.example/api/checkout/v2/reportsForm/Merchant/1234567890");
}

TEST_F(CheckoutClientReplies, RepliesAreReadPairByPair) {
  struct Case {
    std::string text;
    GCReply reply;
  };
  // A repeated name keeps its last value, a pair is split at its first "=", and one without "=" is
  // dropped. Bad UTF-8 behind an escape, as in "%FF", loses only its own pair, but a raw broken
  // byte in the text empties the whole reply.
  const Case cases[] = {
      {"_type=checkout-redirect&redirect-url=https%3A%2F%2Fpay.example%2Fbuy%3Fa%3D1%26b%3D2&serial-number=s-1",
       {{"_type", "checkout-redirect"}, {"redirect-url", "https://pay.example/buy?a=1&b=2"}, {"serial-number", "s-1"}}},
      {"a=1&a=2", {{"a", "2"}}},
      {"note=x=y&b", {{"note", "x=y"}}},
      {"", {}},
      {"name=caf%C3%A9", {{"name", "café"}}},
      {"bad=%FF&good=1", {{"good", "1"}}},
      {"a=1&b=\xC3", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GCNetworkHandler::parseReply(c.text), c.reply);
  }
  // Though static, parseReply() also updates the shared client. A reply without a serial number
  // clears the old one, so a number from an earlier exchange is never mistaken for the current
  // one.
  GCNetworkHandler::parseReply("serial-number=s-2");
  EXPECT_EQ(GCNetworkHandler::sharedInstance().serialNumber, "s-2");
  GCNetworkHandler::parseReply("_type=error");
  EXPECT_FALSE(GCNetworkHandler::sharedInstance().serialNumber);
}

// The cancelled request's delegate hears nothing, not even an error. A caller must not wait for a
// reply once another request has been started on this client.
TEST_F(CheckoutClientReplies, ANewRequestCancelsTheOneInFlight) {
  server->setFault("/checkout/api/checkout/v2/reportsForm/Merchant/1234567890", zvserver::Fault::delayed(std::chrono::milliseconds(2000)));
  auto& client = GCNetworkHandler::sharedInstance();
  client.merchantId = "1234567890";
  auto first = std::make_shared<RecordingCheckoutDelegate>();
  auto second = std::make_shared<RecordingCheckoutDelegate>();
  NotificationHistoryRequest history;
  history.SerialNumber = "s-1";
  client.RequestWithNotification(history, first);
  CheckoutShoppingCart cart;
  client.doGoogleCheckoutWithRequest(cart, second);
  ASSERT_TRUE(runUntil([&] { return !second->replies.empty(); }));
  // Gives a stray reply to the first delegate a chance to arrive before its absence is checked.
  settleAll();
  EXPECT_TRUE(first->replies.empty());
  EXPECT_EQ(second->replies.size(), 1u);
}

TEST_F(CheckoutClientReplies, TheCredentialsNeverFollowARedirect) {
  // The target is on the same server, so a followed redirect would show up in its log.
  const std::string elsewhere = server->baseUrl() + "/elsewhere/checkout";
  server->setHandler("/checkout/api", [elsewhere](const zvserver::RecordedRequest&) {
    // A 307 asks for the same method and body to be sent again, so following it would repeat the
    // whole post at the new address.
    zvserver::Reply moved{307, "text/plain", ""};
    moved.headers.emplace_back("Location", elsewhere);
    return std::optional<zvserver::Reply>(moved);
  });
  auto& client = GCNetworkHandler::sharedInstance();
  client.merchantId = "1234567890";
  client.merchantKey = "gc-key";
  auto delegate = std::make_shared<RecordingCheckoutDelegate>();
  client.doGoogleCheckoutWithRequest(CheckoutShoppingCart(), delegate);
  ASSERT_TRUE(runUntil([&] { return !delegate->replies.empty(); }));
  settleAll();
  EXPECT_TRUE(server->requestsTo("/elsewhere/checkout").empty());
  ASSERT_EQ(delegate->replies.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<GCReply>(delegate->replies[0]));
  // The redirect's empty body is handed on as a reply with no pairs. The delegate hears once, and
  // not as an error, so an empty reply has to be expected there.
  EXPECT_TRUE(std::get<GCReply>(delegate->replies[0]).empty());
}

TEST_F(CheckoutClientReplies, AFailedTransferReachesTheDelegateOnceAsAnError) {
  server->setFault("/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890",
                   zvserver::Fault::droppedConnection());
  auto& client = GCNetworkHandler::sharedInstance();
  client.merchantId = "1234567890";
  auto delegate = std::make_shared<RecordingCheckoutDelegate>();
  client.doGoogleCheckoutWithRequest(CheckoutShoppingCart(), delegate);
  ASSERT_TRUE(runUntil([&] { return !delegate->replies.empty(); }));
  settleAll();
  ASSERT_EQ(delegate->replies.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<platform::Error>(delegate->replies[0]));
  // A failure must also free the client, or later callers would take it for busy.
  EXPECT_FALSE(client.isRequestRunning());
}

}  // namespace
}  // namespace zv
