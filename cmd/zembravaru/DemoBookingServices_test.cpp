// The demo salon's booking service as a buyer meets it: a time another
// buyer booked after this one's list of times was shown is refused in the
// salon's words, the buyer is told that time was taken, and it is no
// longer offered.
#include "cmd/zembravaru/DemoBookingServices.h"

#include <gtest/gtest.h>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationTimeViewController.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "testing/Golden.h"

namespace {

using platform::Value;

// Runs the booking screens against a local server that carries the demo's booking services. One
// test plays two buyers: the signed-in one works through the driver, while the rival's requests go
// straight to the same server through post().
class DemoSalon : public zvtest::BookingTabs {
 protected:
  void SetUp() override {
    BookingTabs::SetUp();
    // Copied by value before the services are built, because the payment settings are one shared
    // object for the whole process. TearDown writes this copy back, so no later test inherits
    // settings changed here.
    savedPayment = zv::BookingPaymentSettings::shared();
    services = std::make_unique<zvdemo::DemoBookingServices>(*server, fixtures.path());
    // The session is put in place directly, so the screens start signed in without a login request
    // of their own. Its token differs from the one the rival books with, which keeps the two
    // buyers apart.
    zv::ReservationSession::logIn(
        Value{{"token", "standin-session-ada"}, {"user_info", Value{{"u", "ada@rosemary.example"}}}});
  }
  void TearDown() override {
    BookingTabs::TearDown();
    zv::BookingPaymentSettings::shared() = savedPayment;
  }
  // A form post to the stand-in, as another buyer's app sends it; the reply's body.
  std::string post(const std::string& pathAndQuery, const std::string& body) {
    platform::UrlRequest request;
    request.url = server->baseUrl() + pathAndQuery;
    request.method = "POST";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = body;
    auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(10));
    // Without a response the body comes back empty, so the caller's search for "token" or "error"
    // fails at its own assertion.
    return result.response ? result.data : std::string();
  }

  zv::BookingPaymentSettings savedPayment;
  std::unique_ptr<zvdemo::DemoBookingServices> services;
};

TEST_F(DemoSalon, ATimeTakenWhileTheBuyerChoseItIsRefusedAndNoLongerOffered) {
  open<zv::ReservationViewController>(salonTab());
  ASSERT_TRUE(driver.tap("Schedule Reservation"));
  ASSERT_TRUE(driver.tap("1. Select a Location"));
  ASSERT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
  settleAll();
  auto wizard = std::dynamic_pointer_cast<zv::ReservationBookViewController>(top());
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("2. Select a Service"));
  settleAll();
  auto list = std::dynamic_pointer_cast<zv::ReservationServiceViewController>(top());
  ASSERT_TRUE(list);
  // The services arrive after the screen does; the spinner stopping is the sign that the first row
  // can be read.
  ASSERT_TRUE(runUntil([&] { return !list->activityIndicator->isAnimating(); }));
  settleAll();
  auto first = std::dynamic_pointer_cast<zv::ServiceTitleCell>(list->serviceTableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  ASSERT_TRUE(driver.tapView(first->bookitButton));  // Cut and finish, no fee
  ASSERT_TRUE(driver.tap("3. Select a Time"));
  settleAll();
  ASSERT_TRUE(driver.tap("9:00 AM"));
  ASSERT_EQ(top(), wizard);
  // The rival must book the very day this buyer was shown, so the day is read from the app's own
  // request for times. A fixed date here could miss it, and then nothing would clash.
  auto asked = server->requestsTo("/iphone/reserv_item_time.php");
  ASSERT_FALSE(asked.empty());
  const std::string day = asked.back().argument("date").value_or("");

  // Meanwhile another buyer registers and books that time.
  ASSERT_NE(post("/iphone/appuser_action.php?app_code=salon&action=7",
                 "u=bea%40example.com&p=secret&f=Bea&l=Stone&c=555").find("\"token\""),
            std::string::npos);
  // tf and tt are minutes after midnight: 540 / 60 = 9:00 and 585 is 9:45, the 9:00 AM slot tapped
  // above with a length of 45 minutes.
  const std::string other = post("/iphone/reserv_order.php?app_code=salon&tab_id=602&action=1&tk=standin-session-1",
                                 "d=" + day + "&tf=540&tt=585&i=31&pa=0&sn=Cut+and+finish&n=&ti=&cm=&loc_id=11&");
  ASSERT_NE(other.find("\"error\":\"0\""), std::string::npos) << other;
  ASSERT_EQ(services->bookingCount(), 1u);

  // The wizard still holds the 9:00 chosen before the rival's post, so this sends a time that has
  // since gone.
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(alertText(), std::string(zv::ReservationBookViewController::kTimeTakenTitle) + "|" +
                             zv::ReservationBookViewController::kTimeTaken + "|OK");
  EXPECT_GOLDEN(driver.tree(), "demo-slot-taken");
  auto refused = server->requestsTo("/iphone/reserv_order.php");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(services->bookingCount(), 1u) << "the buyer's booking was not taken";
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(top(), wizard) << "the buyer can choose another time";

  // The time is no longer offered; the next one books.
  ASSERT_TRUE(driver.tap("3. Select a Time"));
  settleAll();
  EXPECT_FALSE(driver.findText("9:00 AM"));
  ASSERT_TRUE(driver.tap("10:00 AM"));
  ASSERT_TRUE(driver.tap("CONFIRM"));
  settleAll();
  EXPECT_FALSE(shownAlert());
  // The rival's 9:00 and this buyer's 10:00; the refused attempt added nothing.
  EXPECT_EQ(services->bookingCount(), 2u);
  EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
}

}  // namespace
