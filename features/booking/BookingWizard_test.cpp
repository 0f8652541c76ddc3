/*
 * Drives the booking wizard through its screens against a local server, and checks what it posts,
 * what it tells the user and what it leaves behind. The fixture opens the wizard from the salon
 * tab and sets the service, day and time directly; tests then tap CONFIRM and read the server's
 * request log, the alert, the event store and the kept fees. Other tests build a bare controller
 * to check one rule. The session, the business zone, server faults and fixtures outlive a single
 * wizard, so tests that loop over cases reset what the previous case changed.
 */
#include <gtest/gtest.h>

#include "features/booking/BookingFees.h"
#include "features/booking/BusinessTime.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationLocationViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/services/system/EventStore.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// 30 December 2013, 15:00 GMT: already in the first week of 2014.
constexpr double kThirtiethOfDecember2013 = 1388415600;

class BookingWizard : public zvtest::BookingTabs {
 protected:
  // Writes the session directly, without a login screen. The token matters: it comes back as "tk"
  // in the booking's query, and the fixtures for refused bookings are named after it.
  void logInAda() {
    ReservationSession::logIn(Value{{"token", "standin-session-ada"},
                                    {"user_info", Value{{"u", "ada@rosemary.example"}}}});
  }
  // The tab's Schedule Reservation: the wizard over the centre's locations.
  std::shared_ptr<ReservationBookViewController> openWizard() {
    // The wizard loads its locations while opening, so fixtures that change them must be written
    // before this call. The cast gives null if another screen is on top, which is why callers
    // assert the result.
    auto tab = open<ReservationViewController>(salonTab());
    EXPECT_TRUE(tab);
    EXPECT_TRUE(driver.tap("Schedule Reservation"));
    settleAll();
    return std::dynamic_pointer_cast<ReservationBookViewController>(top());
  }
  // What the service and time choosers hand back.
  void choose(ReservationBookViewController& wizard, const Value& service, double day, const Value& slot) {
    // Sets the choices in the order a user makes them, ending at step 3, where CONFIRM can be
    // tapped. Setting a time forgets any payment, so a test that needs a paid fee must call
    // setPayment after this.
    wizard.setService(service);
    wizard.setBookStep(2);
    wizard.setApptDate({day});
    wizard.setApptTime(slot);
    wizard.setBookStep(3);
    wizard.bookTableView->reloadData();
  }
  // The zero fee lets a logged-in user book without a payment screen. The "&" in the name and the
  // "=" in the note are there because both have a meaning in a form body and must still reach the
  // server intact.
  const Value kCut{{"id", "31"}, {"name", "Cut & finish"}, {"price", "42"}, {"currency", "USD"},
                   {"reserv_fee", "0"}, {"note", "ask for Sam = best"}};
  // Minutes after midnight: 540 / 60 = 9, so this is 09:00 to 09:30.
  const Value kSlot{{"from", "540"}, {"to", "570"}};
};

TEST_F(BookingWizard, APickedLocationBooksWithAReminderInTheBusinessZone) {
  logInAda();
  // Only with the reminder on does a booking add a calendar event; the next test leaves it alone
  // and expects none.
  ReservationSession::setReminder(true);
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  EXPECT_EQ(wizard->bookStep, 0);
  ASSERT_TRUE(driver.tap("1. Select a Location"));
  auto list = std::dynamic_pointer_cast<ReservationLocationViewController>(top());
  ASSERT_TRUE(list);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "locations");
  ASSERT_TRUE(driver.tap("Pier 3 Market Hall Upper floor Bayview, CA 94107"));
  EXPECT_EQ(top(), wizard);
  EXPECT_EQ(platform::stringValue(wizard->location, "id"), "12");
  EXPECT_EQ(wizard->bookStep, 1);
  // Choosing the location also stores its zone: -28800 seconds is eight hours behind GMT. The
  // chosen moment, 15:00 GMT, is then 07:00 on the same day, so the date posted below stays the
  // 30th.
  EXPECT_EQ(BusinessTime::offsetSeconds(), -28800);

  choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "wizard-ready");
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_NE(top(), wizard);
  std::vector<zvserver::RecordedRequest> bookings;
  // The same address also answers other actions, such as the look-up with action 2, so only posts
  // with action 1 count as bookings.
  for (const auto& post : server->requestsTo("/iphone/reserv_order.php"))
    if (post.queryValue("action") == "1") bookings.push_back(post);
  ASSERT_EQ(bookings.size(), 1u);
  const auto& booking = bookings[0];
  EXPECT_EQ(booking.query, (zvserver::NameValues{{"app_code", "salon"},
                                                 {"tab_id", "602"},
                                                 {"action", "1"},
                                                 {"tk", "standin-session-ada"}}));
  // The whole form is compared, so an extra field fails as well as a wrong one. With no fee, "pa"
  // is "0" and the payment fields "ti" and "cm" are sent empty rather than left out.
  EXPECT_EQ(booking.form, (zvserver::NameValues{{"d", "2013-12-30"},
                                                {"tf", "540"},
                                                {"tt", "570"},
                                                {"i", "31"},
                                                {"pa", "0"},
                                                {"sn", "Cut & finish"},
                                                {"n", "ask for Sam = best"},
                                                {"ti", ""},
                                                {"cm", ""},
                                                {"loc_id", "12"}}));
  // Every pair ends with "&", the last one too, so the separator closes the body.
  EXPECT_EQ(booking.body.back(), '&');

  auto events = platform::EventStore().events();
  ASSERT_EQ(events.size(), 1u);
  // 09:00 to 09:30 on the 30th at the Bayview location (GMT-8), alarm two hours before.
  double midnight = 1388361600 + 28800;
  EXPECT_EQ(events[0].title, "Cut & finish");
  EXPECT_EQ(events[0].location, "Pier 3 Market Hall, Bayview, CA 94107");
  // Midnight at GMT-8 is 1388390400; adding 540 * 60 = 32400 gives 1388422800, which is 17:00 GMT
  // or 09:00 at the location. The casts compare whole seconds.
  EXPECT_EQ(static_cast<long long>(events[0].startDate->secondsSince1970), static_cast<long long>(midnight + 540 * 60));
  EXPECT_EQ(static_cast<long long>(events[0].endDate->secondsSince1970), static_cast<long long>(midnight + 570 * 60));
  ASSERT_EQ(events[0].alarms.size(), 1u);
  EXPECT_EQ(events[0].alarms[0].relativeOffset, -7200);
}

// CONFIRM without a session asks for a login first, and the wizard must then book with the choices
// made before it, without a second tap.
TEST_F(BookingWizard, ConfirmLogsInFirstAndResumesTheBooking) {
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("1. Select a Location"));
  ASSERT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
  choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
  ASSERT_TRUE(driver.tap("CONFIRM"));
  logInAsAda();
  // Back on the wizard, which booked by itself and closed.
  EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
  auto posts = server->requestsTo("/iphone/reserv_order.php");
  ASSERT_FALSE(posts.empty());
  // The booking is the very first post: no earlier one was left unanswered, so nothing is looked
  // up before it.
  EXPECT_EQ(posts.front().queryValue("action"), "1");
  EXPECT_EQ(posts.front().formValue("d"), "2013-12-30");
  EXPECT_TRUE(platform::EventStore().events().empty());
}

TEST_F(BookingWizard, ConfirmDecidesBetweenLogInPaymentAndBooking) {
  using Step = ReservationBookViewController::ConfirmStep;
  struct Case {
    bool loggedIn;
    const char* fee;
    const char* paidTranID;
    Step step;
  };
  // The fee is judged before the session: an unreadable one gives FeeNotKnown even when logged
  // out. A readable fee then needs a login, and only a positive one without a transaction id leads
  // to Pay. An empty fee and "0.00" both mean nothing to pay, while a negative amount, a third
  // decimal or an exponent is refused rather than rounded or converted.
  const Case cases[] = {
      {false, "0", "", Step::LogIn},   {false, "12.5", "", Step::LogIn}, {true, "0", "", Step::Book},
      {true, "", "", Step::Book},      {true, "12.5", "", Step::Pay},    {true, "12.5", "T-77", Step::Book},
      {true, "0.00", "", Step::Book},  {true, "abc", "", Step::FeeNotKnown}, {false, "abc", "", Step::FeeNotKnown},
      {true, "-5", "", Step::FeeNotKnown}, {true, "2.005", "", Step::FeeNotKnown}, {true, "1e3", "", Step::FeeNotKnown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fee) + (c.loggedIn ? " in" : " out") + c.paidTranID);
    if (c.loggedIn)
      logInAda();
    else
      ReservationSession::logOut();
    // A new wizard for each case, with its fields set directly, so that confirmDecision has only
    // the session, the fee and the transaction id to go by.
    ReservationBookViewController wizard;
    wizard.service = Value{{"reserv_fee", c.fee}};
    wizard.paymentTranID = c.paidTranID;
    EXPECT_EQ(wizard.confirmDecision(), c.step);
  }
}

TEST_F(BookingWizard, APaidBookingThatFailedIsRetriedWithoutPayingAgain) {
  logInAda();
  timeOutOnTheClockAfter(1);
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("1. Select a Location"));
  ASSERT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
  Value colour{{"id", "32"}, {"name", "Colour"}, {"reserv_fee", "15.00"}, {"currency", "USD"}};
  // Must come before setPayment below, since choosing a time would forget the payment.
  choose(*wizard, colour, kThirtiethOfDecember2013, kSlot);
  // What the payment screen reports, then the wizard shows again and books.
  wizard->setPayment("PAY-1", "1", true);
  server->setFault("/iphone/reserv_order.php", zvserver::Fault::httpStatus(500));
  // Called by hand in place of the payment screen closing; with a payment reported, this is what
  // makes the wizard post the booking.
  wizard->childViewWillAppear(false);
  settleAll();
  // No answer is no refusal: the salon may have booked.
  EXPECT_EQ(alertText(), std::string(ReservationBookViewController::kBookingNotKnownTitle) + "|" +
                             ReservationBookViewController::kBookingNotKnownMessage + "|OK");
  platform::AlertView::discardAll();
  EXPECT_EQ(top(), wizard);
  // The transaction id has to survive the failure, or the next CONFIRM would ask for the fee
  // again.
  EXPECT_EQ(wizard->paymentTranID, "PAY-1");

  server->clearFaults();
  // Empties the request log so that the three posts counted below belong to the retry alone.
  server->clearLog();
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_NE(top(), wizard);
  auto posts = server->requestsTo("/iphone/reserv_order.php");
  // The unanswered post is looked up first, then the booking, then the tab's list.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].queryValue("action"), "2");
  EXPECT_EQ(posts[1].formValue("ti"), "PAY-1");
  EXPECT_EQ(posts[1].formValue("cm"), "1");
  EXPECT_EQ(posts[1].formValue("pa"), "15.00");
  // Once booked, the payment is spent and must not be left for another booking.
  EXPECT_TRUE(wizard->paymentTranID.empty());
}

TEST_F(BookingWizard, AFeeThatIsNoExactAmountBooksNothingAndSaysSo) {
  logInAda();
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("1. Select a Location"));
  ASSERT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
  // Each is close to an amount but not an exact one: no number, a fraction of a cent, below zero,
  // and a grouping comma. The same wizard is used throughout, so a refusal must also leave it able
  // to take the next choice.
  for (const char* fee : {"abc", "2.005", "-5", "1,000.00"}) {
    SCOPED_TRACE(fee);
    Value colour{{"id", "32"}, {"name", "Colour"}, {"price", "40"}, {"reserv_fee", fee}, {"currency", "USD"}};
    choose(*wizard, colour, kThirtiethOfDecember2013, kSlot);
    ASSERT_TRUE(driver.tap("CONFIRM"));
    settleAll();
    EXPECT_EQ(alertText(), std::string("Cannot be booked|") + ReservationBookViewController::kFeeNotKnownMessage + "|OK");
    if (std::string(fee) == "abc") {
      EXPECT_GOLDEN(tree(), "booking-fee-not-known");
    }
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), wizard) << "no payment screen";
  }
  // Other actions on this address are allowed; only action 1 would book. The gateway list is
  // checked as well, because asking for it would mean that a payment had begun.
  for (const auto& post : server->requestsTo("/iphone/reserv_order.php"))
    EXPECT_NE(post.queryValue("action"), "1") << "a booking was posted";
  EXPECT_TRUE(server->requestsTo("/iphone/reserv_payment_gateway.php").empty());
}

// A payment belongs to the time it was made for, so a new time clears both the transaction id and
// the method.
TEST_F(BookingWizard, ANewChoiceForgetsAPayment) {
  ReservationBookViewController wizard;
  wizard.setPayment("PAY-1", "3", true);
  wizard.setApptTime(Value{{"from", "600"}, {"to", "630"}});
  EXPECT_TRUE(wizard.paymentTranID.empty());
  EXPECT_TRUE(wizard.paymentMethod.empty());
}

TEST_F(BookingWizard, InFranceTheChosenDayAndTimeReadTheFrenchWay) {
  // The setting is accepted when the result is false. Only the region changes, not the strings, so
  // the text below has a French month and 24-hour times around an English "to".
  ASSERT_FALSE(platform::Device::applySetting("region=fr_FR"));
  logInAda();
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
  EXPECT_TRUE(driver.findText("30-d\u00e9c.-2013 - 09:00 to 09:30"));
}

TEST_F(BookingWizard, RefusedBookingsBookNothing) {
  logInAda();
  // With the reminder on, an empty event store shows that the refusal kept the event out, not the
  // setting.
  ReservationSession::setReminder(true);
  // The salon still offers the time: the refusal says no more than that.
  writeFixture("reserv_item_time@tab_id=602", R"([{"from":"540","to":"570"},{"from":"600","to":"630"}])");
  struct Case {
    const char* reply;
    bool loggedOut;
  };
  // Whatever form the error takes, the user reads the same text and never the server's own. Only
  // the code "9" also ends the session, whether it comes in a list or in a bare object.
  const Case cases[] = {{R"([{"error":"1"}])", false},          {R"([{"error":"9"}])", true},
                        {R"([{"error":"Slot taken"}])", false}, {R"([{"error":"0x1"}])", false},
                        {R"([{"error":{"message":"Slot taken"}}])", false},
                        {R"([{"error":["Slot taken"]}])", false},
                        // An error object in place of the list refuses as well.
                        {R"({"error":"Slot taken"})", false},   {R"({"error":"9"})", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A case with code "9" logs the user out, so each round starts with a fresh login.
    logInAda();
    writeFixture("reserv_order@action=1&tk=standin-session-ada", c.reply);
    auto wizard = openWizard();
    ASSERT_TRUE(wizard);
    choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
    wizard->setLocation(wizard->location_list.at(0));
    ASSERT_TRUE(driver.tap("CONFIRM"));
    settleAll();
    EXPECT_EQ(alertText(), std::string("Fail|") + ReservationBookViewController::kNotBooked + "|OK");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), wizard);
    EXPECT_EQ(ReservationSession::isLoggedIn(), !c.loggedOut);
    EXPECT_TRUE(platform::EventStore().events().empty());
    // A refusal is an answer: nothing is left to look up before the next post.
    EXPECT_TRUE(BookingFees::all().empty());
  }
  // A fee already paid is said to be kept for the next try.
  logInAda();
  writeFixture("reserv_order@action=1&tk=standin-session-ada", R"([{"error":"1"}])");
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
  wizard->setLocation(wizard->location_list.at(0));
  // Set after choose, which would have cleared it. The alert then gains the sentence about the
  // kept fee, and the id stays on the wizard.
  wizard->setPayment("PAY-1", "1", true);
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_EQ(alertText(), std::string("Fail|") + ReservationBookViewController::kNotBooked + " " +
                             ReservationBookViewController::kFeeKept + "|OK");
  EXPECT_EQ(wizard->paymentTranID, "PAY-1");
}

// Refused, and the salon's times of that day no longer offer the time:
// another booking took it. The buyer is told so, and that a fee paid is
// kept for another time; a list that does not come says no more than a refusal.
TEST_F(BookingWizard, ARefusedTimeNoLongerOfferedIsSaidTakenWithItsFeeKept) {
  logInAda();
  writeFixture("reserv_order@action=1&tk=standin-session-ada", R"([{"error":"1"}])");
  struct Case {
    const char* name;
    const char* times;  // the day's times as the salon lists them; nullptr: no answer
    bool paid;
    std::string alert;
  };
  const std::string taken = std::string(ReservationBookViewController::kTimeTakenTitle) + "|" +
                            ReservationBookViewController::kTimeTaken;
  // The refused slot is 540 to 570. A list that was read and lacks it, even an empty one, means
  // taken; an error reply or a dropped connection proves nothing, so the plain refusal is shown.
  const Case cases[] = {
      {"taken", R"([{"from":"600","to":"630"}])", false, taken + "|OK"},
      {"taken, fee paid", R"([{"from":"600","to":"630"}])", true,
       taken + " " + ReservationBookViewController::kTimeTakenFeeKept + "|OK"},
      {"every time taken", "[]", false, taken + "|OK"},
      {"times not read", R"([{"error":"1"}])", false,
       std::string("Fail|") + ReservationBookViewController::kNotBooked + "|OK"},
      {"times not answered", nullptr, false, std::string("Fail|") + ReservationBookViewController::kNotBooked + "|OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the dropped connection an earlier case may have set, which would otherwise hide this
    // case's fixture.
    server->clearFaults();
    if (c.times)
      writeFixture("reserv_item_time@tab_id=602", c.times);
    else
      server->setFault("/iphone/reserv_item_time.php", zvserver::Fault::droppedConnection());
    auto wizard = openWizard();
    ASSERT_TRUE(wizard);
    choose(*wizard, kCut, kThirtiethOfDecember2013, kSlot);
    wizard->setLocation(wizard->location_list.at(0));
    if (c.paid) wizard->setPayment("PAY-1", "1", true);
    ASSERT_TRUE(driver.tap("CONFIRM"));
    settleAll();
    EXPECT_EQ(alertText(), c.alert);
    const auto asked = server->requestsTo("/iphone/reserv_item_time.php");
    ASSERT_FALSE(asked.empty());
    // The day booked, as the booking named it.
    const auto posted = server->requestsTo("/iphone/reserv_order.php");
    ASSERT_FALSE(posted.empty());
    // The times must be asked for the very day and service that were posted; another day's list
    // could lack the slot and wrongly report it as taken.
    EXPECT_EQ(asked.back().argument("date"), posted.back().formValue("d"));
    EXPECT_EQ(asked.back().argument("id"), "31");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), wizard);
    if (c.paid) {
      EXPECT_EQ(BookingFees::find(wizard->currentSlot())->tranID, "PAY-1") << "kept";
    }
    // A fee kept for this slot would count as already paid in the next case, and old requests
    // would mix with its own.
    for (const auto& fee : BookingFees::all()) BookingFees::remove(fee.slot);
    server->clearLog();
  }
}

TEST_F(BookingWizard, LocationRowsGrowWithTheirAddressLines) {
  ReservationBookViewController wizard;
  int measured = 0;
  // Gives every text a height of 17 and counts the calls, so the expected heights don't depend on
  // fonts and repeated measuring shows up.
  wizard.measurer = [&measured](const std::string&) {
    ++measured;
    return 17.0;
  };
  struct Case {
    Value location;
    double height;
    const char* text;
  };
  // Each address line adds its 17 plus a gap of 3, and the row adds 49: two lines give 89, three
  // give 109. A lone city line gets a fixed 44 instead of 69. Empty address parts add no line to
  // the text.
  const Case cases[] = {
      {Value{{"address_1", ""}, {"city", "Harbourton"}, {"state", "NY"}, {"zip", "10012"}}, 44,
       "Harbourton, NY  10012"},
      {Value{{"address_1", "14 Copper Lane"}, {"address_2", ""}, {"city", "Harbourton"}, {"state", "NY"},
             {"zip", "10012"}},
       17 + 3 + 17 + 3 + 49, "14 Copper Lane\nHarbourton, NY  10012"},
      {Value{{"address_1", "Pier 3"}, {"address_2", "Upper floor"}, {"city", "Bayview"}, {"state", "CA"},
             {"zip", "94107"}},
       3 * 20 + 49, "Pier 3\nUpper floor\nBayview, CA  94107"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wizard.location = c.location;
    measured = 0;
    EXPECT_EQ(wizard.locationRowHeight(), c.height);
    // The second call must return the same height without calling the measurer again.
    int once = measured;
    EXPECT_EQ(wizard.locationRowHeight(), c.height);
    EXPECT_EQ(measured, once);  // kept in the record after the first time
    EXPECT_EQ(ReservationBookViewController::addressText(c.location), c.text);
  }
}

TEST_F(BookingWizard, OneLocationIsChosenForTheUserWithItsZone) {
  writeFixture("reserv_center@tab_id=602", R"([{"locations":[{"id":"11","address_1":"14 Copper Lane","city":"Harbourton",
      "state":"NY","zip":"10012","timezone":"-18000.5"}]}])");
  // An older zone is stored first, so the check below proves that the automatic choice replaces
  // it.
  platform::UserDefaults::standard().setObject("timeZoneFloatValue", 3600.0);
  auto wizard = openWizard();
  ASSERT_TRUE(wizard);
  EXPECT_EQ(wizard->bookStep, 1);
  EXPECT_EQ(platform::stringValue(wizard->location, "id"), "11");
  // The location's "-18000.5" is cut toward zero, giving -18000; rounding down would give -18001.
  EXPECT_EQ(BusinessTime::offsetSeconds(), -18000);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "wizard-one-location");
}

}  // namespace
}  // namespace zv
