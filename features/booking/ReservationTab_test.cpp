/*
 * Drives the reservation tab against a test server, checking what it requests, what it shows and
 * how it reacts to log-in, log-out, expiry and lost connections. Most tests open the tab with or
 * without a stored session, act through the driver as a user would, then check the controllers,
 * the session and the server's log. The session must be set up before the tab opens, because
 * opening it already sends the requests.
 */
#include <gtest/gtest.h>

#include "features/booking/ReservationApptHistoryViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/ServiceApptCell.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/store/SecureStore.h"
#include "platform/ui/Screen.h"
#include "platform/services/system/Device.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

class ReservationTab : public zvtest::BookingTabs {
 protected:
  // Writes the session straight into the stores without going through the log-in screen, for tests
  // where logging in isn't the subject.
  void logInAda() {
    ReservationSession::logIn(Value{{"token", "standin-session-ada"},
                                    {"user_info", Value{{"u", "ada@rosemary.example"}}}});
  }
  // Finds every view with the text and climbs its superviews until one is a bar button, so the
  // same words elsewhere on the screen aren't tapped. Returns false when no bar button carries the
  // title.
  bool tapBar(const std::string& title) {
    for (const auto& view : driver.findAllText(title))
      for (auto v = view; v; v = v->superview())
        if (v->isKindOf("BarButtonView")) return static_cast<bool>(driver.tapView(view));
    return false;
  }
};

TEST_F(ReservationTab, TheCentreAndTheAppointmentsAreAskedWithTheirOwnSinceTexts) {
  logInAda();
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  auto centre = server->requestsTo("/iphone/reserv_center.php");
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_TRUE(centre[0].secure);
  EXPECT_EQ(centre[0].query, (zvserver::NameValues{{"app_code", "salon"},
                                                   {"tab_id", "602"},
                                                   {"version", "4"},
                                                   {"device", "iphone"}}));
  // The two requests state the same moment differently: the centre's "since" is in GMT, the
  // orders' in the phone's own time zone. Using one formatter for both would fail wherever the
  // zones differ.
  platform::DateFormatter gmt, local;
  gmt.setTimeZone("GMT");
  for (auto* f : {&gmt, &local}) f->setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto now = platform::Date::now();
  // The texts are compared to the second, so now must fall in the same second as the one the tab
  // used.
  EXPECT_EQ(centre[0].form, (zvserver::NameValues{{"order_state", "0"}, {"since", gmt.stringFromDate(now)}}));
  auto orders = server->requestsTo("/iphone/reserv_order.php");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].form, (zvserver::NameValues{{"since", local.stringFromDate(now)}, {"order_state", "0"}}));
  // The centre's picture takes the place of the interface file's.
  EXPECT_EQ(tab->centreBackgroundView->image->size().width, 320);
  EXPECT_EQ(server->requestsTo("/uploads/images/601/salon_center.png").size(), 1u);
}

TEST_F(ReservationTab, ARowShowsTheAppointmentsDayAndMonth) {
  struct Case {
    const char* date;
    int from;
    const char* day;
    const char* month;
    const char* frenchMonth;  // on a phone in France
  };
  // Covers a day that keeps its leading zero, the last day of a year with a late start, and 30
  // February, which doesn't exist and must leave both labels empty.
  const Case cases[] = {{"2013-05-07", 545, "07", "MAY", "MAI"},
                        {"2014-12-31", 1439, "31", "DEC", "D\u00c9C."},
                        {"2013-02-30", 0, "", "", ""}};
  for (const char* region : {"en_US", "fr_FR"}) {
    ASSERT_FALSE(platform::Device::applySetting(std::string("region=") + region));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(region) + " " + c.date);
      ServiceApptCell cell;
      // For the impossible date apptMoment gives nothing, setApptDate isn't called, and the new
      // cell's labels stay as they were built.
      if (auto moment = ServiceApptCell::apptMoment(Value{{"date", c.date}, {"time_from", std::to_string(c.from)}}))
        cell.setApptDate(*moment);
      EXPECT_EQ(cell.dayOfMonthLabel->text, c.day);
      EXPECT_EQ(cell.monthLabel->text, std::string(region) == "en_US" ? c.month : c.frenchMonth);
    }
  }
}

TEST_F(ReservationTab, AnExpiredSessionTurnsTheButtonToLogInWithoutAnAlert) {
  logInAda();
  // Only the token is replaced; the flag still says logged in. The tab therefore asks for
  // appointments, and it is the server's refusal that ends the session.
  platform::SecureStore::standard().set(ReservationSession::kSecureService, ReservationSession::kTokenItem, "stale");
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_EQ(ReservationSession::token(), "");
  EXPECT_TRUE(tab->apptList.empty());
  // Expiry is handled quietly, unlike a lost connection: the sole sign is the button's new title.
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(driver.findText("Log In"));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "tab-logged-out");
}

// A tablet's rows are 768 points wide: each row's arrow keeps to its right
// edge, in the upcoming list and in the history alike.
TEST_F(ReservationTab, OnATabletTheAppointmentRowsSpanTheWidth) {
  // Profile and idiom are both set before the tab opens, so that its views are built at tablet
  // size from the start.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  platform::Screen::main().setIdiom(platform::UserInterfaceIdiom::Pad);
  logInAda();
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  ASSERT_EQ(tab->apptList.size(), 2u);
  auto arrowsAtTheRightEdge = [&] {
    int rows = 0;
    for (const auto& view : driver.findAllText("Cut and finish")) {
      // Climbs two levels, from the label through the content view to the cell. The same text
      // found outside an appointment row is skipped.
      auto cell = view->superview() ? std::dynamic_pointer_cast<ServiceApptCell>(view->superview()->superview()) : nullptr;
      if (!cell) continue;
      ++rows;
      // Both rectangles are converted to the same outer coordinates, so arrow and row can be
      // compared directly.
      const auto arrow = cell->nextArrowImage->convertRect(cell->nextArrowImage->bounds(), nullptr);
      const auto row = cell->convertRect(cell->bounds(), nullptr);
      EXPECT_GT(row.width(), 700);
      // The arrow's right edge may stop at most 30 points short of the row's: in a row from 0 to
      // 768 it must reach 738 or beyond.
      EXPECT_GE(arrow.x() + arrow.width(), row.x() + row.width() - 30);
      EXPECT_GE(cell->serviceLabel->bounds().width(), row.width() - 120);
    }
    // The count lets the callers check that rows were found; without it, a screen with no matching
    // row would pass unnoticed.
    return rows;
  };
  EXPECT_EQ(arrowsAtTheRightEdge(), 1);
  ASSERT_TRUE(driver.tap("Reservation History"));
  settleAll();
  EXPECT_GE(arrowsAtTheRightEdge(), 1);
  // Puts the device back so the tablet profile doesn't carry over into later tests.
  platform::Device::reset();
}

TEST_F(ReservationTab, LogOutEmptiesTheListAndAsksForNoAppointments) {
  logInAda();
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  ASSERT_EQ(tab->apptList.size(), 2u);
  ASSERT_TRUE(tapBar("Log Out"));
  // Checked right after the tap with no settling, so the list must be emptied by the log-out
  // itself and not by a later reply.
  EXPECT_TRUE(tab->apptList.empty());
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_EQ(ReservationSession::token(), "");
  // Opening the tab already asked for appointments; clearing the log leaves only what refreshData
  // sends after the log-out.
  server->clearLog();
  tab->refreshData();
  settleAll();
  EXPECT_TRUE(server->requestsTo("/iphone/reserv_order.php").empty());
  EXPECT_TRUE(tapBar("Log In"));
}

TEST_F(ReservationTab, WithoutAConnectionEachRequestSaysSoOnce) {
  logInAda();
  timeOutOnTheClockAfter(1);
  server->setFault("/iphone/reserv_center.php", zvserver::Fault::droppedConnection());
  server->setFault("/iphone/reserv_order.php", zvserver::Fault::droppedConnection());
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  auto alerts = platform::AlertView::visibleAlerts();
  // One alert for the centre and one for the orders: neither failure hides the other, and neither
  // is reported twice.
  ASSERT_EQ(alerts.size(), 2u);
  // The lower-case "ok" tells this alert from the looked-up one, whose button reads "OK".
  for (const auto& alert : alerts) EXPECT_EQ(alert->title + "|" + alert->message + "|" + alert->buttonTitleAtIndex(0),
                                            "Fail|Connection Error|ok");
  EXPECT_FALSE(tab->activityIndicator->isAnimating());
  // Without the centre the wizard still opens, with no locations.
  platform::AlertView::discardAll();
  // The alerts are discarded first so that they don't stand in the way of the tap.
  ASSERT_TRUE(driver.tap("Schedule Reservation"));
  auto wizard = std::dynamic_pointer_cast<ReservationBookViewController>(top());
  ASSERT_TRUE(wizard);
  EXPECT_TRUE(wizard->location_list.empty());
  EXPECT_EQ(wizard->bookStep, 1);
}

TEST_F(ReservationTab, AnEntryThatNeedsALogInLeadsNowhereWhenTheLogInIsLeft) {
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  ASSERT_TRUE(driver.tap("Reservation History"));
  auto login = std::dynamic_pointer_cast<ReservationLoginViewController>(top());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->title(), "Log In");
  // The tab remembers the entry that led to the log-in, so it can go on there afterwards. Leaving
  // the log-in must clear it, or a later log-in would open a screen nobody had just asked for.
  EXPECT_EQ(tab->beforeAction, "ApptHistory");
  ASSERT_TRUE(driver.goBack());
  settleAll();
  EXPECT_EQ(top(), tab);
  EXPECT_EQ(tab->beforeAction, "");
  ASSERT_TRUE(driver.tap("Account Settings"));
  EXPECT_EQ(tab->beforeAction, "AccountSetting");
  EXPECT_EQ(top()->title(), "");
}

TEST_F(ReservationTab, TheHistoryAskedForWhileLoggedOutOpensOnceTheLogInSucceeds) {
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  ASSERT_TRUE(driver.tap("Reservation History"));
  // Goes through the log-in screen this time, since the test is about what the tab does once that
  // screen succeeds.
  logInAsAda();
  EXPECT_TRUE(ReservationSession::isLoggedIn());
  auto history = std::dynamic_pointer_cast<ReservationApptHistoryViewController>(top());
  ASSERT_TRUE(history);
  EXPECT_EQ(history->title(), "");
  // The remembered entry is used once and then cleared.
  EXPECT_EQ(tab->beforeAction, "");
  // The history screen opens before its appointments have arrived, so the test waits for the list
  // to fill.
  ASSERT_TRUE(runUntil([&] { return !history->apptList.empty(); }));
}

TEST_F(ReservationTab, TheGridLayoutPutsTheLogInButtonInTheContainersHeader) {
  shell->grid = true;
  auto tab = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(tab);
  // Called by hand to play the container's part, which tells its child that it has appeared; the
  // header button is checked only after that.
  tab->childViewDidAppear(false);
  ASSERT_FALSE(shell->leftButtons.empty());
  EXPECT_EQ(shell->leftButtons.back(), (std::pair<int, std::string>{-1, "Log In"}));
  // Runs the action the tab gave the header button, which must open the log-in screen through the
  // shell.
  shell->leftAction();
  ASSERT_FALSE(shell->opened.empty());
  EXPECT_TRUE(shell->opened.back()->isKindOf("ReservationLoginViewController"));
}

}  // namespace
}  // namespace zv
