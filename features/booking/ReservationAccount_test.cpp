/*
 * Exercises the booking account from log-in to log-out through the real screens, against a test
 * server that records each request. The fixture opens the salon tab and drives the log-in form by
 * taps and typing; the tests then compare screens, alerts, stored session data and the recorded
 * requests. Failure cases use injected faults, written fixtures or a handler with its own status.
 * Two tests work below the screens, on the phone formatter and the reply classifier, partly by
 * tables of input and expected result. Requests run in the background, so settleAll comes before
 * the results are read.
 */
#include <gtest/gtest.h>

#include "features/booking/PhoneNumberFormat.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/foundation/Log.h"
#include "platform/services/store/SecureStore.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Value;

// Adds to the booking tabs what the account tests share: the opened tab, the way to its log-in
// form and the typing of credentials.
class ReservationAccount : public zvtest::BookingTabs {
 protected:
  // The tab, then its Log In bar button: the log-in form.
  std::shared_ptr<ReservationLoginViewController> openLogIn() {
    // The tab is kept so that a test can check that a successful log-in returns to this same
    // controller.
    tab = open<ReservationViewController>(salonTab());
    EXPECT_TRUE(tab);
    EXPECT_TRUE(tapBarButton("Log In"));
    settleAll();
    return std::dynamic_pointer_cast<ReservationLoginViewController>(top());
  }
  // The same words can appear elsewhere on a screen, so each match is followed up through its
  // parents and tapped only when one of them is a bar button. Without such a match nothing is
  // tapped and the result is false.
  bool tapBarButton(const std::string& title) {
    for (const auto& view : driver.findAllText(title))
      for (auto v = view; v; v = v->superview())
        if (v->isKindOf("BarButtonView")) return static_cast<bool>(driver.tapView(view));
    return false;
  }
  void logInAs(const std::string& email, const std::string& password) {
    auto login = std::dynamic_pointer_cast<ReservationLoginViewController>(top());
    ASSERT_TRUE(login);
    ASSERT_TRUE(driver.tapView(login->username));
    // The form may come prefilled with the last account's address, and typed text would be added
    // to it.
    login->username->text.clear();
    ASSERT_TRUE(driver.type(email));
    ASSERT_TRUE(driver.tapView(login->password));
    ASSERT_TRUE(driver.type(password));
    ASSERT_TRUE(driver.tapView(login->btnLogin));
    settleAll();
  }
  std::shared_ptr<ReservationViewController> tab;
};

// Follows one good log-in through the form, the stored session, the tab's list and the requests on
// the wire.
TEST_F(ReservationAccount, LogInStoresTheSessionAndTheTabShowsTheUpcomingAppointments) {
  auto login = openLogIn();
  ASSERT_TRUE(login);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "login-form");
  logInAs("ada@rosemary.example", "salon");
  EXPECT_EQ(top(), tab);
  EXPECT_TRUE(ReservationSession::isLoggedIn());
  EXPECT_EQ(ReservationSession::userInfo("u"), "ada@rosemary.example");
  // The token lives in the secure store alone.
  EXPECT_EQ(platform::SecureStore::standard().get(ReservationSession::kSecureService, ReservationSession::kTokenItem),
            "standin-session-ada");
  EXPECT_FALSE(ReservationSession::record().contains("token"));
  // Searches the text of the whole stored object, so a copy of the token under another key or
  // deeper inside would be found too.
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey("reservation_session").dump().find("standin-session"),
            std::string::npos);
  ASSERT_EQ(tab->apptList.size(), 2u);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "tab-logged-in");

  auto posts = server->requestsTo("/iphone/appuser_action.php");
  // Exactly one post is expected, so a log-in sent twice would fail here.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].secure);
  EXPECT_EQ(posts[0].method, "POST");
  // The credentials must travel in the form alone; the query holds just the app code and the
  // action.
  EXPECT_EQ(posts[0].query, (zvserver::NameValues{{"app_code", "salon"}, {"action", "2"}}));
  EXPECT_EQ(posts[0].form, (zvserver::NameValues{{"u", "ada@rosemary.example"}, {"p", "salon"}}));
  auto orders = server->requestsTo("/iphone/reserv_order.php");
  ASSERT_FALSE(orders.empty());
  EXPECT_TRUE(orders.back().secure);
  // Only the last order request is compared, and it must carry the token that the log-in has just
  // stored.
  EXPECT_EQ(orders.back().query, (zvserver::NameValues{{"app_code", "salon"},
                                                       {"tab_id", "602"},
                                                       {"action", "2"},
                                                       {"tk", "standin-session-ada"}}));
}

// Sends characters that have a meaning of their own in a form body and expects the server to
// decode exactly what was typed.
TEST_F(ReservationAccount, FormValuesReachTheServerUnchangedAndNothingSecretIsLogged) {
  // Created before the form is opened, so the capture covers the whole log-in.
  platform::LogCapture log;
  auto login = openLogIn();
  ASSERT_TRUE(login);
  // The ampersand, equals sign, plus, percent sign and space would each change the decoded value
  // if sent raw, and the ö takes two bytes in UTF-8.
  std::string password = "p&ss=wörd 1+2%";
  logInAs("zoë & max@example.com", password);
  EXPECT_EQ(alertText(), "Fail|Email or Password is incorrect|OK");
  EXPECT_EQ(top(), login);
  auto posts = server->requestsTo("/iphone/appuser_action.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].form, (zvserver::NameValues{{"u", "zoë & max@example.com"}, {"p", password}}));
  for (const auto& line : log.lines()) {
    // A fragment is searched for, so a line that holds only part of the password, or the password
    // among other text, still fails.
    EXPECT_EQ(line.find("wörd"), std::string::npos) << line;
    EXPECT_EQ(line.find("appuser_action"), std::string::npos) << line;
  }
  // The address builder: app_code first, the endpoint's own, tk last, each value encoded.
  platform::UserDefaults::standard().setString("appCode", "a&b=c d");
  // Each value is encoded on its own: a&b=c d becomes a%26b%3Dc%20d, with %20 and not a plus for
  // the space, and é becomes its two UTF-8 bytes %C3%A9. The separators between the pairs stay as
  // they are.
  std::string url = ReservationRequest::url("reserv_order", 7, {{"note", "x y&z"}, {"who", "é"}}, "t=1");
  EXPECT_EQ(url.substr(url.find("?")), "?app_code=a%26b%3Dc%20d&tab_id=7&note=x%20y%26z&who=%C3%A9&tk=t%3D1");
  // rfind with position 0 can match only at the start, so this tests that the address begins with
  // the server's https base.
  EXPECT_EQ(url.rfind(server->httpsBaseUrl(), 0), 0u);
}

// Runs through refusals, lost connections and unreadable answers in one open form, and after each
// expects the right alert and no trace of a session.
TEST_F(ReservationAccount, FailedLogInsLeaveTheSessionAsItWas) {
  timeOutOnTheClockAfter(1);
  constexpr const char* kWrongPassword = "Fail|Email or Password is incorrect|OK";
  constexpr const char* kUnreadable = "Fail|The salon's answer could not be read. Please try again.|OK";
  constexpr const char* kNoReply = "Fail|Connection Error|OK";
  // A case sets either a fault or a reply; with neither, the loop supplies a plain refusal. The
  // status matters only when it is not 200.
  struct Case {
    const char* name;
    std::optional<zvserver::Fault> fault;
    const char* reply;  // the log-in reply for any account, when given
    const char* alert;
    int status = 200;   // the status the reply comes with
  };
  const Case cases[] = {
      {"refused", std::nullopt, nullptr, kWrongPassword},
      {"expired code is a refusal", std::nullopt, R"([{"error":"9"}])", kWrongPassword},
      {"an error in words", std::nullopt, R"([{"error":"Email or password is incorrect"}])", kWrongPassword},
      {"an error object", std::nullopt, R"([{"error":{"message":"Email or password is incorrect"}}])", kWrongPassword},
      {"an error list", std::nullopt, R"([{"error":["Email or password is incorrect"]}])", kWrongPassword},
      {"an error object beside a token", std::nullopt, R"([{"error":{"code":1},"token":"t"}])", kWrongPassword},
      // Refused with an error object in place of the list, or with a
      // client-error status: the password is wrong, the network is fine.
      {"an error object for the list", std::nullopt, R"({"error":"Email or password is incorrect"})", kWrongPassword},
      {"an error code object for the list", std::nullopt, R"({"error":1})", kWrongPassword},
      {"401 with an error object", std::nullopt, R"({"error":"invalid_credentials"})", kWrongPassword, 401},
      {"403 with the list", std::nullopt, R"([{"error":"1"}])", kWrongPassword, 403},
      {"no token", std::nullopt, R"([{"error":"0","user_info":{"u":"x"}}])", kUnreadable},
      {"an empty token", std::nullopt, R"([{"error":0,"token":""}])", kUnreadable},
      {"a token that is no text", std::nullopt, R"([{"token":{"id":"t"}}])", kUnreadable},
      {"dropped", zvserver::Fault::droppedConnection(), nullptr, kNoReply},
      {"error page", zvserver::Fault::httpStatus(500), nullptr, kNoReply},
      {"server error with an error object", std::nullopt, R"({"error":"database down"})", kNoReply, 500},
      {"401 without an error", std::nullopt, R"({"error":"0","token":"x"})", kNoReply, 401},
      {"garbage", zvserver::Fault::garbageBody(), nullptr, kUnreadable},
      {"empty array", std::nullopt, "[]", kUnreadable},
      {"not a dictionary", std::nullopt, R"(["ok"])", kUnreadable},
      {"object", std::nullopt, R"({"error":"0","token":"x"})", kUnreadable},
  };
  const Case* current = nullptr;
  // Steps in only for a status other than 200 and otherwise returns nothing, which leaves the
  // answer to the fixture or the fault. It captures current by reference, so setting the pointer
  // in the loop is enough to change the case.
  server->setHandler("/iphone/appuser_action.php",
                     [&current](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
                       if (!current || current->status == 200) return std::nullopt;
                       return zvserver::Reply{current->status, "application/json", current->reply};
                     });
  auto login = openLogIn();
  ASSERT_TRUE(login);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    // Faults last until cleared, so a dropped connection from one case must not reach the next.
    server->clearFaults();
    if (c.fault) server->setFault("/iphone/appuser_action.php", *c.fault);
    // Without a reply of its own a case gets error 1, the ordinary refusal.
    writeFixture("appuser_action@action=2", c.reply ? c.reply : R"([{"error":"1"}])");
    logInAs("nobody@rosemary.example", "guess");
    EXPECT_EQ(alertText(), c.alert);
    // Removes this case's alert so that the next alertText cannot read it again.
    platform::AlertView::discardAll();
    EXPECT_FALSE(ReservationSession::isLoggedIn());
    // The record must be null, not just lack a token: some replies carry a user_info or a token
    // beside the fault, and none of it may be kept.
    EXPECT_TRUE(ReservationSession::record().is_null());
    EXPECT_FALSE(login->activityIndicator->isAnimating());
    EXPECT_EQ(top(), login);
    // The address stays in the form after a failure, so the user need not type it again.
    EXPECT_EQ(login->username->text, "nobody@rosemary.example");
  }
  // Null makes the handler stand aside for any request after the loop.
  current = nullptr;
}

// Tries a mismatched confirmation first, then corrects only that field and expects a registration
// followed by a log-in.
TEST_F(ReservationAccount, RegistrationComparesThePasswordsThenRegistersAndLogsIn) {
  auto login = openLogIn();
  ASSERT_TRUE(login);
  ASSERT_TRUE(tapBarButton("Register"));
  ASSERT_TRUE(login->showingRegistration());
  // A failed ASSERT leaves only this lambda; the test itself goes on with the next field.
  auto fill = [this](const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tapView(field));
    field->text.clear();
    ASSERT_TRUE(driver.type(text));
  };
  fill(login->emailTextField, "ada@rosemary.example");
  fill(login->firstTextField, "Ada");
  fill(login->lastTextField, "Lovell");
  fill(login->phoneTextField, "5553331122");
  fill(login->passTextField, "salon");
  fill(login->confirmTextField, "salom");
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "registration-form");
  ASSERT_TRUE(tapBarButton("Register"));
  EXPECT_EQ(alertText(), "Fail|Password is not matched|OK");
  // The comparison happens before sending, so the server must not have seen anything yet.
  EXPECT_TRUE(server->requestsTo("/iphone/appuser_action.php").empty());
  platform::AlertView::discardAll();

  fill(login->confirmTextField, "salon");
  ASSERT_TRUE(tapBarButton("Register"));
  settleAll();
  EXPECT_EQ(alertText(), "|Registration is Successful|OK");
  auto posts = server->requestsTo("/iphone/appuser_action.php");
  // One tap leads to two posts: action 7 registers the account and action 2 then logs in with it.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].queryValue("action"), "7");
  // The phone was typed as ten bare digits and goes out with the hyphens the field put in,
  // 555-333-1122.
  EXPECT_EQ(posts[0].form, (zvserver::NameValues{{"u", "ada@rosemary.example"},
                                                 {"f", "Ada"},
                                                 {"l", "Lovell"},
                                                 {"c", "555-333-1122"},
                                                 {"p", "salon"}}));
  // The registration body ends with a separator after its last pair, which the decoded form does
  // not show.
  EXPECT_EQ(posts[0].body.back(), '&');
  EXPECT_EQ(posts[1].queryValue("action"), "2");
  EXPECT_TRUE(ReservationSession::isLoggedIn());
  EXPECT_EQ(top(), tab);
}

// Takes one phone field through typing and deleting, comparing the shown text after each edit.
TEST_F(ReservationAccount, ThePhoneFieldShowsTenDigitsInThreeGroups) {
  auto login = openLogIn();
  ASSERT_TRUE(login);
  ASSERT_TRUE(tapBarButton("Register"));
  auto phone = login->phoneTextField;
  ASSERT_TRUE(phone);
  ASSERT_TRUE(driver.tapView(phone));
  struct Step {
    const char* what;
    std::size_t location, length;
    const char* replacement;
    const char* shown;
  };
  // The steps build on each other, and each range counts characters, hyphens included, in the text
  // left by the step before. In 555-333-112, removing three characters from position 6 takes out
  // 3-1; the digits 5553312 regroup to 555-331-2. Typing adds a hyphen after the third and sixth
  // digit, but deleting does not put it back, or the user could not get past it.
  const Step steps[] = {
      {"three digits get a hyphen", 0, 0, "555", "555-"},
      {"deleting a trailing hyphen", 3, 1, "", "555"},
      {"six get a second", 3, 0, "333", "555-333-"},
      {"ten", 8, 0, "1122", "555-333-1122"},
      {"an eleventh digit is refused", 12, 0, "9", "555-333-1122"},
      {"deleting the last digit", 11, 1, "", "555-333-112"},
      {"deleting across a hyphen", 6, 3, "", "555-331-2"},
      {"deleting back to six", 8, 1, "", "555-331"},
      {"deleting back to three", 4, 3, "", "555"},
  };
  phone->text.clear();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    phone->userReplaceText({s.location, s.length}, s.replacement);
    EXPECT_EQ(phone->text, s.shown);
  }
  // A range measured on another text never reaches past this one.
  EXPECT_EQ(PhoneNumberFormat::edit("555", {40, 9}, "7"), "555-7");
  // The signs and spaces go, and so does the leading 1 of the eleven digits, which leaves ten.
  EXPECT_EQ(PhoneNumberFormat::formatNumber("+1 (555) 333-1122"), "5553331122");
}

// Starts from a session stored the old way, with the token inside the record, and expects reading
// it to move the token to the secure store.
TEST_F(ReservationAccount, TheTokenMovesOutOfAnOldRecordAndLogOutDeletesIt) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject("reservation_session",
                     Value{{"token", "old-token"}, {"user_info", Value{{"u", "ada@rosemary.example"}}}});
  defaults.setBool("reservation_login", true);
  // This first read is what the next checks depend on: after it the record has no token and the
  // secure store has it.
  EXPECT_EQ(ReservationSession::token(), "old-token");
  EXPECT_FALSE(ReservationSession::record().contains("token"));
  EXPECT_EQ(platform::SecureStore::standard().get(ReservationSession::kSecureService, ReservationSession::kTokenItem),
            "old-token");
  // Reads again now that the record no longer holds the token, so the value has to come from its
  // new place.
  EXPECT_EQ(ReservationSession::token(), "old-token");

  ReservationSession::logOut();
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_EQ(ReservationSession::token(), "");
  // Logging out removes the token and the logged-in state but leaves user_info in the record.
  EXPECT_EQ(ReservationSession::userInfo("u"), "ada@rosemary.example");
  // The e-mail address still prefills the form.
  auto login = openLogIn();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->username->text, "ada@rosemary.example");
}

// Checks both classifiers on the same replies, because they differ on purpose: the same error
// value can be a refusal in one and a result in the other.
TEST_F(ReservationAccount, RepliesAreReadTheTwoWays) {
  using O = ReservationRequest::Outcome;
  struct Case {
    const char* reply;  // nullptr: no reply
    O withExpiry, numeric;
  };
  // With expiry, an error of 9 is Expired and any other error key here, even 0, is Refused. The
  // numeric reading takes 0, blank text, null, false and empty containers as no error, so " 00 "
  // gives Result, while 1e3, words and filled containers are Refused. A list without a dictionary
  // first is Unreadable in both.
  const Case cases[] = {
      {nullptr, O::NoReply, O::NoReply},
      {R"([{"error":"9"}])", O::Expired, O::Refused},
      {R"([{"error":9}])", O::Expired, O::Refused},
      {R"([{"error":"3"}])", O::Refused, O::Refused},
      {R"([{"error":"0"}])", O::Refused, O::Result},
      {R"([{"error":0,"token":"t"}])", O::Refused, O::Result},
      {R"([{"error":" 00 "}])", O::Refused, O::Result},
      {R"([{"error":""}])", O::Refused, O::Result},
      {R"([{"error":null}])", O::Refused, O::Result},
      {R"([{"error":"Email or password is incorrect"}])", O::Refused, O::Refused},
      {R"([{"error":"1e3"}])", O::Refused, O::Refused},
      {R"([{"error":"-"}])", O::Refused, O::Refused},
      {R"([{"error":true}])", O::Refused, O::Refused},
      {R"([{"error":false}])", O::Refused, O::Result},
      {R"([{"error":{"message":"Email or password is incorrect"}}])", O::Refused, O::Refused},
      {R"([{"error":[1]}])", O::Refused, O::Refused},
      {R"([{"error":{}}])", O::Refused, O::Result},
      {R"([{"error":[]}])", O::Refused, O::Result},
      {R"([{"orders":[]}])", O::Result, O::Result},
      {"[]", O::Unreadable, O::Unreadable},
      {R"([1])", O::Unreadable, O::Unreadable},
      {"null", O::Unreadable, O::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "no reply");
    std::optional<Value> reply;
    // No reply stays an empty optional, whereas the JSON null, or text that does not parse,
    // becomes a null value; the first gives NoReply and the second Unreadable.
    if (c.reply) reply = platform::parseJson(c.reply).value_or(Value());
    EXPECT_EQ(ReservationRequest::classifyWithExpiry(reply), c.withExpiry);
    EXPECT_EQ(ReservationRequest::classifyNumeric(reply), c.numeric);
  }
}

// Closes the screen while its request is still held by the server and expects the connection alert
// all the same.
TEST_F(ReservationAccount, AScreenClosedWhileItsRequestRunsStillGetsItsAlert) {
  // The request outlives its screen and is timed out while the server holds
  // it; it is made synchronously in the background.
  server->setFault("/iphone/reserv_center.php", zvserver::Fault::delayed(std::chrono::seconds(60)));
  timeOutOnTheClockAfter(1);
  // The condition turns true once the server has recorded the request, so the timeout cannot come
  // before the request has gone out.
  zvtest::TimeOutWhenHeld held([&] { return !server->requestsTo("/iphone/reserv_center.php").empty(); },
                               platform::Duration(1), 2);
  {
    // The inner block limits the life of built: when it ends, the test holds neither the
    // controller nor the window.
    auto built = root->viewControllerFromJSON(salonTab(), 0);
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    window->setRootViewController(built);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Detaching the controller first and then dropping the window closes the screen before
    // settleAll lets the request finish.
    window->setRootViewController(nullptr);
    window.reset();
  }
  settleAll();
  EXPECT_EQ(alertText(), "Fail|Connection Error|ok");
}

}  // namespace
}  // namespace zv
