/*
 * Drives the booking tab's appointment, history, account and password recovery screens by taps and
 * typing against a test server, then checks the requests that arrived, the alert shown and what
 * the session holds. SetUp logs a customer in, so a test that needs the logged-out state calls
 * logOut before it opens the tab. Answers are set up by a fixture named after the request's
 * arguments, by a handler that may decline with nullopt, or by a fault that delays the reply. Taps
 * that start a request or a screen change are generally followed by settleAll, since the checks
 * read the state left afterwards. Golden trees pin the look of whole screens.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "features/booking/ReservationAccountRecoveryViewController.h"
#include "features/booking/ReservationAccountViewController.h"
#include "features/booking/ReservationApptDetailViewController.h"
#include "features/booking/ReservationApptHistoryViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/services/store/SecureStore.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

class AppointmentsAndAccount : public zvtest::BookingTabs {
 protected:
  // The base class sets up first, then the login. The token is part of the fixture names below and
  // of the query the update test expects, so changing it here means changing it there too. The
  // billing data is there to show that an account update leaves it alone.
  void SetUp() override {
    BookingTabs::SetUp();
    ReservationSession::logIn(Value{{"token", "standin-session-ada"},
                                    {"billing_info", Value{{"city", "Harbourton"}}},
                                    {"user_info", Value{{"u", "ada@rosemary.example"}, {"f", "Ada"},
                                                        {"l", "Lovell"}, {"c", "555-333-1122"}}}});
  }
  std::shared_ptr<ReservationViewController> openTab() {
    // A helper that returns a value can't use a fatal ASSERT, so a failed open is recorded here
    // and the caller still goes on with a null tab.
    auto tab = open<ReservationViewController>(salonTab());
    EXPECT_TRUE(tab);
    return tab;
  }
  // Finds a bar button by its title: from each view with that text it climbs the superviews until
  // one is a BarButtonView. The same words elsewhere on the screen are passed over, which a plain
  // driver.tap would not promise. The tap goes to the text's own view, and false means that no bar
  // button carries the title.
  bool tapBar(const std::string& title) {
    for (const auto& view : driver.findAllText(title))
      for (auto v = view; v; v = v->superview())
        if (v->isKindOf("BarButtonView")) return static_cast<bool>(driver.tapView(view));
    return false;
  }
};

TEST_F(AppointmentsAndAccount, TimesCostsAndPictureAddressesAsTheDetailShowsThem) {
  using Detail = ReservationApptDetailViewController;
  // Times are minutes since midnight: 570 is 9 * 60 + 30, so 9:30. The second part is the day
  // half, which stays empty in a 24-hour locale, where the hour is padded to two digits instead.
  EXPECT_EQ(Detail::timeParts(570, "en_US"), (std::pair<std::string, std::string>{"9:30", "AM"}));
  EXPECT_EQ(Detail::timeParts(630, "en_US"), (std::pair<std::string, std::string>{"10:30", "AM"}));
  EXPECT_EQ(Detail::timeParts(570, "fr_FR"), (std::pair<std::string, std::string>{"09:30", ""}));
  struct Case {
    const char* thumbnail;
    const char* loaded;
  };
  // The size query is dropped whatever the case of its names, while an address without one, or an
  // empty one, comes back as it was.
  const Case cases[] = {{"http://x/a.png?width=100&height=100", "http://x/a.png"},
                        {"http://x/a.png?WIDTH=100&Height=100", "http://x/a.png"},
                        {"http://x/a.png", "http://x/a.png"},
                        {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Detail::fullSizeAddress(c.thumbnail), c.loaded);
}

TEST_F(AppointmentsAndAccount, AnUpcomingAppointmentIsCancelledAndLeavesTheList) {
  // Shared with the handler by reference: the list request answers differently once the cancel
  // request has been seen. It becomes true only for id 7001, so a cancel sent for another
  // appointment fails the test further down.
  std::atomic<bool> cancelled{false};
  server->setHandler("/iphone/reserv_order.php", [&cancelled](const zvserver::RecordedRequest& request)
                                                     -> std::optional<zvserver::Reply> {
    if (request.argument("action") == "4") {
      cancelled = request.formValue("id") == "7001";
      return zvserver::Reply{200, "application/json", R"([{"error":"0"}])"};
    }
    // Before the cancellation this branch is skipped and nullopt leaves the list to the server's
    // other answers, which is where Cut and finish comes from. Afterwards only order 7002 is left,
    // from 900 to 990 minutes, that is 15:00 to 16:30.
    if (request.argument("action") == "2" && cancelled)
      return zvserver::Reply{200, "application/json",
                             R"([{"orders":[{"id":"7002","date":"2027-05-21","time_from":"900","time_to":"990",)"
                             R"("service_name":"Colour refresh"}]}])"};
    return std::nullopt;
  });
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Cut and finish"));
  settleAll();
  auto detail = std::dynamic_pointer_cast<ReservationApptDetailViewController>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "Details");
  EXPECT_GOLDEN(driver.tree(), "appointment-detail");
  ASSERT_TRUE(driver.tap("Cancel Reservation"));
  settleAll();
  // The detail closes itself after a successful cancel, back to the very tab object it was opened
  // from.
  EXPECT_EQ(top(), tab);
  EXPECT_TRUE(cancelled);
  // Order 7002 exists only in the handler's second answer, so finding it proves that the tab
  // fetched its list again and didn't just drop the cancelled row.
  ASSERT_EQ(tab->apptList.size(), 1u);
  EXPECT_EQ(platform::stringValue(tab->apptList[0], "id"), "7002");
}

TEST_F(AppointmentsAndAccount, ACancellationNotDoneKeepsTheScreenAndSaysWhy) {
  // A refusal says the cancellation failed; an answer that can't be read
  // says only that, since the salon may have cancelled it.
  const struct {
    const char* answer;
    const char* alert;
  } cases[] = {
      {R"([{"error":"9"}])", "Fail|Cancelling Reservation Failed|OK"},
      {R"({"orders":)", "Fail|The salon's answer could not be read. Please try again.|OK"},
  };
  openTab();
  ASSERT_TRUE(driver.tap("Cut and finish"));
  settleAll();
  // Kept to compare by identity: after each alert the same detail must still be on top, ready for
  // another try.
  auto detail = top();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Rewritten on each pass, so the one Cancel button meets a refusal first and then JSON that is
    // cut off in the middle.
    writeFixture("reserv_order@action=4&tk=standin-session-ada", c.answer);
    ASSERT_TRUE(driver.tap("Cancel Reservation"));
    EXPECT_EQ(alertText(), c.alert);
    ASSERT_TRUE(driver.tap("OK"));
    settleAll();
    EXPECT_EQ(top(), detail);
    // Error 9 ends the session when the history gets it, as a later test shows, but as the answer
    // to a cancel it is only a refusal and the login must survive.
    EXPECT_TRUE(ReservationSession::isLoggedIn());
  }
}

TEST_F(AppointmentsAndAccount, TheHistoryListsEveryOrderAndOpensThemWithoutCancel) {
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Reservation History"));
  settleAll();
  auto history = std::dynamic_pointer_cast<ReservationApptHistoryViewController>(top());
  ASSERT_TRUE(history);
  EXPECT_EQ(history->apptList.size(), 4u);
  // The last request is the history's own. It carries no since argument, so the server isn't asked
  // to limit the list by it and past orders come too.
  auto asked = server->requestsTo("/iphone/reserv_order.php").back();
  EXPECT_EQ(asked.method, "GET");
  EXPECT_FALSE(asked.argument("since"));
  EXPECT_GOLDEN(driver.tree(), "history");
  ASSERT_TRUE(driver.tap("Beard trim"));
  settleAll();
  auto detail = std::dynamic_pointer_cast<ReservationApptDetailViewController>(top());
  ASSERT_TRUE(detail);
  // The button still exists and is only hidden, so both are checked: the flag, and that the driver
  // finds no such text on the screen.
  EXPECT_TRUE(detail->cancelApptButton->hidden);
  EXPECT_FALSE(driver.findText("Cancel Reservation"));
  EXPECT_EQ(detail->totalCost->text, "$25.00");
  // The picture's size suffix is gone from the address asked for.
  EXPECT_EQ(server->requestsTo("/uploads/images/601/beard_thumb.png").size(), 1u);
  // The log keeps path and query apart, so the count above would also match an address with its
  // size query. This loop is what shows the query was removed.
  for (const auto& r : server->requestsTo("/uploads/images/601/beard_thumb.png")) EXPECT_TRUE(r.query.empty());
}

TEST_F(AppointmentsAndAccount, AnExpiredSessionInTheHistoryLogsOutWithoutAnAlert) {
  // The same error code that a cancel treats as a refusal means here that the token is no longer
  // accepted.
  writeFixture("reserv_order@action=2&tk=standin-session-ada", R"([{"error":"9"}])");
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Reservation History"));
  settleAll();
  auto history = std::dynamic_pointer_cast<ReservationApptHistoryViewController>(top());
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->apptList.empty());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  // The logout happened while another screen covered the tab. Going back must show the changed
  // state, with Log In on the bar.
  ASSERT_TRUE(driver.goBack());
  settleAll();
  EXPECT_TRUE(tapBar("Log In"));
}

TEST_F(AppointmentsAndAccount, UpdateSendsTheFormAndKeepsTheRestOfTheRecord) {
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Account Settings"));
  settleAll();
  auto account = std::dynamic_pointer_cast<ReservationAccountViewController>(top());
  ASSERT_TRUE(account);
  EXPECT_GOLDEN(driver.tree(), "account");
  struct Case {
    const char* password;
    const char* confirm;
    bool sent;
  };
  // The password is sent only when both fields agree. Both empty means no change of password, so
  // the rest of the form still goes; one filled alone is a mismatch in either direction. The
  // characters & and = would split the form if they were not encoded.
  const Case cases[] = {{"", "", true}, {"new pw&=", "", false}, {"", "x", false}, {"new pw&=", "new pw&=", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + "|" + c.confirm);
    // Emptied for each case, so the posts counted below belong to this one tap.
    server->clearLog();
    account->passTextField->text = c.password;
    account->confirmTextField->text = c.confirm;
    account->lastTextField->text = "Lovell-Byron";
    ASSERT_TRUE(tapBar("Update"));
    settleAll();
    auto posts = server->requestsTo("/iphone/appuser_action.php");
    if (!c.sent) {
      EXPECT_EQ(alertText(), "Fail|Password is not matched|OK");
      // The alert has to go before the next case, which taps the bar again and may read an alert
      // of its own.
      platform::AlertView::discardAll();
      EXPECT_TRUE(posts.empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].query, (zvserver::NameValues{{"app_code", "salon"}, {"action", "8"}, {"tk", "standin-session-ada"}}));
    // The order of the fields counts in this comparison. The password comes last, and only when
    // one was typed: an empty p must not be sent, not even as an empty value.
    zvserver::NameValues form{{"f", "Ada"}, {"l", "Lovell-Byron"}, {"c", "555-333-1122"}};
    if (*c.password) form.emplace_back("p", c.password);
    EXPECT_EQ(posts[0].form, form);
    // The body ends with a separator after its last pair. The parsed form doesn't show that, so
    // the raw body is checked.
    EXPECT_EQ(posts[0].body.back(), '&');
  }
  // The stored record is merged, not replaced: the user name and billing data were not in the form
  // and must still be there, next to the new last name. The password must not end up in the record
  // in any place, hence the search through the whole dump.
  Value record = ReservationSession::record();
  EXPECT_EQ(platform::stringValue(record["user_info"], "u"), "ada@rosemary.example");
  EXPECT_EQ(platform::stringValue(record["user_info"], "l"), "Lovell-Byron");
  EXPECT_TRUE(record.contains("billing_info"));
  EXPECT_FALSE(record.dump().find("new pw") != std::string::npos);
}

// An emptied first name would be stored over the account's: it is said,
// and nothing is sent.
TEST_F(AppointmentsAndAccount, AnEmptiedFirstNameIsSaidAndNothingIsSent) {
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Account Settings"));
  settleAll();
  auto account = std::dynamic_pointer_cast<ReservationAccountViewController>(top());
  ASSERT_TRUE(account);
  window->layoutIfNeeded();  // the form's rows, and their fields, are made as the table lays out
  // Blanks alone count as empty, so both inputs must give the same alert.
  for (const char* typed : {"", "  "}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    server->clearLog();
    // On the second pass the field may still have the focus, and then the tap is left out.
    if (!account->firstTextField->isFirstResponder()) { ASSERT_TRUE(driver.tapView(account->firstTextField)); }
    ASSERT_TRUE(driver.clearText());
    ASSERT_TRUE(driver.type(typed));
    ASSERT_TRUE(tapBar("Update"));
    settleAll();
    EXPECT_EQ(alertText(), "Fail|Please enter your first name.|OK");
    if (!*typed) EXPECT_GOLDEN(driver.tree(), "account-first-name-missing");
    platform::AlertView::discardAll();
    EXPECT_TRUE(server->requestsTo("/iphone/appuser_action.php").empty());
  }
  // The refused edit must not reach the local record either.
  EXPECT_EQ(platform::stringValue(ReservationSession::record()["user_info"], "f"), "Ada");
}

TEST_F(AppointmentsAndAccount, ASecondUpdateWhileOneRunsIsIgnored) {
  // The delay keeps the first request open while the second tap arrives. Without it the first
  // could finish in between, and the test would pass or fail by timing.
  server->setFault("/iphone/appuser_action.php", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Account Settings"));
  settleAll();
  ASSERT_TRUE(tapBar("Update"));
  ASSERT_TRUE(tapBar("Update"));
  settleAll();
  EXPECT_EQ(server->requestsTo("/iphone/appuser_action.php").size(), 1u);
  // The next tap must be accepted again, which shows that the block ends with the request. This
  // time the server refuses, and error 9 again leaves the user logged in.
  writeFixture("appuser_action@action=8&tk=standin-session-ada", R"([{"error":"9"}])");
  server->clearFaults();
  ASSERT_TRUE(tapBar("Update"));
  settleAll();
  EXPECT_EQ(alertText(), "Fail|Updating is failed|OK");
  EXPECT_TRUE(ReservationSession::isLoggedIn());
}

TEST_F(AppointmentsAndAccount, RemindersSwitchAtOnceAndSignOutEndsTheSession) {
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Account Settings"));
  settleAll();
  auto account = std::dynamic_pointer_cast<ReservationAccountViewController>(top());
  ASSERT_TRUE(account);
  // Every row shows on a phone without scrolling.
  window->layoutIfNeeded();
  ASSERT_TRUE(account->reminderSwitch);
  ASSERT_TRUE(driver.tapView(account->reminderSwitch));
  // The switch takes effect without Update being tapped.
  EXPECT_TRUE(ReservationSession::reminder());
  // The Reminders row and the e-mail row each keep their own cell.
  account->accoutTable->reloadData();
  window->layoutIfNeeded();
  EXPECT_TRUE(driver.findText("Reminders"));
  EXPECT_TRUE(driver.findText("ada@rosemary.example"));
  // Sign Out follows the form within the screen, above where a tab bar lies.
  auto signOut = account->signoutButton->convertRect(account->signoutButton->bounds(), nullptr);
  // 49 points is the height of a standard tab bar. The button's frame was converted to window
  // coordinates first, so both sides of the comparison use the same origin.
  EXPECT_LE(signOut.maxY(), window->bounds().height() - 49);
  ASSERT_TRUE(driver.tap("Sign Out"));
  settleAll();
  EXPECT_EQ(top(), tab);
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_EQ(ReservationSession::token(), "");
  // The reminder setting belongs to the device and not to the login, so signing out leaves it on.
  EXPECT_TRUE(ReservationSession::reminder());
}

TEST_F(AppointmentsAndAccount, RecoverySendsTheAddressOnReturnAndSaysWhenItFails) {
  ReservationSession::logOut();
  auto tab = openTab();
  ASSERT_TRUE(tapBar("Log In"));
  ASSERT_TRUE(driver.tap("Forgot Your Password"));
  auto recovery = std::dynamic_pointer_cast<ReservationAccountRecoveryViewController>(top());
  ASSERT_TRUE(recovery);
  EXPECT_EQ(recovery->title(), "Recovery");
  EXPECT_TRUE(recovery->emailTextField->isFirstResponder());
  // Return on an empty field sends nothing.
  ASSERT_TRUE(driver.type("\n"));
  EXPECT_TRUE(server->requestsTo("/iphone/appuser_action.php").empty());
  ASSERT_TRUE(driver.type("nobody@rosemary.example\n"));
  EXPECT_EQ(alertText(), "Fail|Recovery is failed.|ok");
  platform::AlertView::discardAll();
  // Refused with an error object, or answered with garbage: the network is not to blame.
  struct Answer {
    int status;
    const char* body;
    const char* alert;
  };
  const Answer answers[] = {
      {200, R"({"error":"No account for this address"})", "Fail|Recovery is failed.|ok"},
      {404, R"({"error":"No account for this address"})", "Fail|Recovery is failed.|ok"},
      {200, "\x01\x02 not json", "Fail|The salon's answer could not be read. Please try again.|OK"},
  };
  // The handler reads this pointer when a request comes, so one handler serves every case. While
  // it is null the handler declines and the server answers as usual.
  const Answer* answer = nullptr;
  server->setHandler("/iphone/appuser_action.php",
                     [&answer](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
                       if (!answer) return std::nullopt;
                       return zvserver::Reply{answer->status, "application/json", answer->body};
                     });
  for (const auto& a : answers) {
    SCOPED_TRACE(a.body);
    answer = &a;
    // The address typed earlier is still in the field, so Return alone sends it again.
    ASSERT_TRUE(driver.type("\n"));
    EXPECT_EQ(alertText(), a.alert);
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), recovery);
  }
  answer = nullptr;
  server->clearLog();
  // Cleared directly, then tapped to get the focus back before typing. The handler is switched off
  // and the log emptied just before, so the single post checked below is this successful one.
  recovery->emailTextField->text.clear();
  ASSERT_TRUE(driver.tapView(recovery->emailTextField));
  ASSERT_TRUE(driver.type("ada@rosemary.example\n"));
  EXPECT_TRUE(top()->isKindOf("ReservationLoginViewController"));
  auto posts = server->requestsTo("/iphone/appuser_action.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].form, (zvserver::NameValues{{"email", "ada@rosemary.example"}}));
}

}  // namespace
}  // namespace zv
