#include <gtest/gtest.h>

#include <atomic>

#include "features/booking/BusinessTime.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationTimeViewController.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/services/system/Device.h"
#include "platform/ui/DayPicker.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Date;
using platform::Value;

// The tests' clock starts at 2026-01-01 12:00 GMT, a Thursday.
constexpr double kClockStart = 1767268800;
// Seconds east of GMT: minus 5 hours times 3600. The starting noon in GMT is therefore 07:00 on
// the same Thursday in New York.
constexpr int kNewYork = -18000;

// Every test begins logged in. That lets the slot request carry a user, and lets a test tell a
// reply that ends the session from one that leaves it alone.
class ServiceAndTime : public zvtest::BookingTabs {
 protected:
  void SetUp() override {
    BookingTabs::SetUp();
    // The u value set here is what the slot request later sends as user_id.
    ReservationSession::logIn(Value{{"token", "standin-session-ada"},
                                    {"user_info", Value{{"u", "ada@rosemary.example"}}}});
  }
  // The wizard at its service step, the New York location chosen.
  std::shared_ptr<ReservationBookViewController> wizardAtServices() {
    auto tab = open<ReservationViewController>(salonTab());
    // ASSERT macros return without a value, so they cannot be used in a function that returns one.
    // A failed tap is only recorded here, and the cast at the end can give null, which is why
    // callers assert the wizard before using it.
    EXPECT_TRUE(driver.tap("Schedule Reservation"));
    EXPECT_TRUE(driver.tap("1. Select a Location"));
    EXPECT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
    settleAll();
    return std::dynamic_pointer_cast<ReservationBookViewController>(top());
  }
  // Builds a time screen without going through the wizard, filling in by hand the service, closed
  // weekdays, location and tab. The zone is given twice, to BusinessTime and as text in the
  // location, because the slot request's date follows the location's own value. The screen is not
  // shown until the test pushes it.
  std::shared_ptr<ReservationTimeViewController> timesFor(const std::vector<std::string>& closed) {
    BusinessTime::setZone(kNewYork);
    auto times = std::make_shared<ReservationTimeViewController>();
    times->service = Value{{"id", "31"}, {"name", "Cut and finish"}};
    times->rest_weekdays = closed;
    times->location = Value{{"id", "11"}, {"timezone", std::to_string(kNewYork)}};
    times->tab_id = kSalonTab;
    return times;
  }
  // Turns a missing date into "none", so a search that finds no day can be compared in the same
  // table as the real dates.
  static std::string dayOf(const ReservationTimeViewController& times, std::optional<Date> date) {
    return date ? times.dayText(*date) + " " + times.weekdayName(*date) : "none";
  }
};

// Follows one service from the list back to the wizard. The same wizard object must be on top
// again, holding id 33, and its bookStep counts from zero: 2 stands for the row labelled "3.
// Select a Time".
TEST_F(ServiceAndTime, BookItHandsTheRowsServiceToTheWizard) {
  auto wizard = wizardAtServices();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("2. Select a Service"));
  auto list = std::dynamic_pointer_cast<ReservationServiceViewController>(top());
  ASSERT_TRUE(list);
  // The spinner stopping marks the end of the load, so the list is not counted before its reply is
  // in.
  ASSERT_TRUE(runUntil([&] { return !list->activityIndicator->isAnimating(); }));
  settleAll();
  ASSERT_EQ(list->service_list.size(), 3u);
  EXPECT_GOLDEN(driver.tree(), "services");
  auto request = server->requestsTo("/iphone/reserv_items.php");
  ASSERT_EQ(request.size(), 1u);
  EXPECT_TRUE(request[0].secure);
  EXPECT_EQ(request[0].query, (zvserver::NameValues{{"app_code", "salon"}, {"tab_id", "602"}}));
  // The third row's Book It, found by scrolling as a person would.
  auto third = list->serviceTableView->cellForRowAtIndexPath({2, 0});
  if (!third) {
    ASSERT_TRUE(driver.scroll(list->serviceTableView, 0, 300));
    third = list->serviceTableView->cellForRowAtIndexPath({2, 0});
  }
  ASSERT_TRUE(third);
  ASSERT_TRUE(driver.tapView(std::dynamic_pointer_cast<ServiceTitleCell>(third)->bookitButton));
  EXPECT_EQ(top(), wizard);
  EXPECT_EQ(platform::stringValue(wizard->service, "id"), "33");
  EXPECT_EQ(wizard->bookStep, 2);
  EXPECT_TRUE(driver.findText("3. Select a Time"));
}

// Covers how a price is read: text and numbers both work, spaces around the number are ignored,
// and an empty or absent currency means dollars. Text that is not a plain amount gives "Price not
// known": 19.9999 is not rounded to 20.00, and the comma in 1,000.00 is not skipped.
TEST_F(ServiceAndTime, PricesAreInTheServicesCurrencyOrDollars) {
  struct Case {
    Value service;
    const char* text;
  };
  const Case cases[] = {{Value{{"price", "25"}, {"currency", ""}}, "$25.00"},
                        {Value{{"price", 25}}, "$25.00"},
                        {Value{{"price", "12.5"}, {"currency", "EUR"}}, "€12.50"},
                        {Value{{"price", " 3.10 "}}, "$3.10"},
                        {Value{{"price", "abc"}, {"currency", "USD"}}, "Price not known"},
                        {Value{{"price", "19.9999"}}, "Price not known"},
                        {Value{{"price", "1,000.00"}}, "Price not known"}};
  for (const auto& c : cases) EXPECT_EQ(ReservationServiceViewController::priceText(c.service), c.text);
}

TEST_F(ServiceAndTime, TheServicesListSaysWhenItCannotLoad) {
  // Set before the wizard opens, so the list's first request already meets the failure.
  server->setFault("/iphone/reserv_items.php", zvserver::Fault::httpStatus(500));
  auto wizard = wizardAtServices();
  ASSERT_TRUE(wizard);
  ASSERT_TRUE(driver.tap("2. Select a Service"));
  ASSERT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Fail|Connection Error|OK");
  auto list = std::dynamic_pointer_cast<ReservationServiceViewController>(top());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->service_list.empty());
}

// The first bookable day is tomorrow by the business's calendar, never today, and closed weekdays
// are stepped over. With Friday, Saturday and Sunday closed, the search from Thursday the 1st
// passes the 2nd, 3rd and 4th and stops at Monday the 5th. With all seven closed it must end with
// no date instead of running on.
TEST_F(ServiceAndTime, BookableDaysCountInTheBusinessZone) {
  struct Case {
    const char* what;
    double hoursLater;  // after the clock's start
    std::vector<std::string> closed;
    const char* first;  // the first bookable day from now
  };
  const Case cases[] = {
      {"morning in New York", 0, {}, "2026-01-02 Friday"},
      // 04:30 GMT on the 2nd is still the evening of the 1st in New York.
      {"late evening", 16.5, {}, "2026-01-02 Friday"},
      {"closed Fridays", 0, {"Friday"}, "2026-01-03 Saturday"},
      {"closed at the weekend and Friday", 0, {"Friday", "Saturday", "Sunday"}, "2026-01-05 Monday"},
      {"every day closed", 0, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto times = timesFor(c.closed);
    Date now{kClockStart + c.hoursLater * 3600};
    platform::RunLoop::main().advance(platform::Duration(now.secondsSince1970 - Date::now().secondsSince1970));
    EXPECT_EQ(dayOf(*times, times->nextAvailableDate(Date::now())), c.first);
    EXPECT_FALSE(times->isAvailableDate(Date::now()));
  }
}

TEST_F(ServiceAndTime, ThePickerSkipsClosedDaysAndTheSlotsFollowTheChosenDay) {
  auto wizard = wizardAtServices();
  ASSERT_TRUE(wizard);
  // Giving the wizard its service directly skips the list screen. The rest_week entry is what
  // closes Sunday the 4th for the arrows further down.
  wizard->setService(Value{{"id", "32"}, {"name", "Colour refresh"}, {"rest_week", Value::array({"Sunday"})}});
  wizard->setBookStep(2);
  wizard->bookTableView->reloadData();
  ASSERT_TRUE(driver.tap("3. Select a Time"));
  auto times = std::dynamic_pointer_cast<ReservationTimeViewController>(top());
  ASSERT_TRUE(times);
  settleAll();
  EXPECT_EQ(times->dayPicker->title(), "Fri, Jan 2, 2026");
  ASSERT_EQ(times->time_list.size(), 4u);
  EXPECT_GOLDEN(driver.tree(), "times");
  auto asked = server->requestsTo("/iphone/reserv_item_time.php");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].secure);
  // The weekday name and the date describe the same day, Friday the 2nd, which is tomorrow in New
  // York and the day the screen opens on.
  EXPECT_EQ(asked[0].query, (zvserver::NameValues{{"app_code", "salon"},
                                                  {"tab_id", "602"},
                                                  {"id", "32"},
                                                  {"day", "Friday"},
                                                  {"date", "2026-01-02"},
                                                  {"user_id", "ada@rosemary.example"}}));
  // Forward to Saturday, then past the closed Sunday to Monday.
  ASSERT_TRUE(driver.tap(">"));
  settleAll();
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-03");
  writeFixture("reserv_item_time@tab_id=602&date=2026-01-03", "[]");
  // Emptied so that the check for no slot requests speaks for the next tap alone, not for the
  // loads before it.
  server->clearLog();
  ASSERT_TRUE(driver.tap(">"));
  settleAll();
  EXPECT_EQ(times->dayPicker->title(), "Mon, Jan 5, 2026");
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-03");
  EXPECT_TRUE(server->requestsTo("/iphone/reserv_item_time.php").empty());
  // Back from tomorrow lands on tomorrow again.
  times->dayPicker->setDate(times->startOfTomorrow());
  ASSERT_TRUE(driver.tap("<"));
  EXPECT_EQ(times->dayPicker->title(), "Fri, Jan 2, 2026");

  // A slot goes back to the wizard with its day.
  ASSERT_TRUE(driver.tap("9:00 AM"));
  EXPECT_EQ(top(), wizard);
  EXPECT_EQ(wizard->bookStep, 3);
  // Slots count minutes from midnight: 540 / 60 is 9, the 9:00 AM that was tapped.
  EXPECT_EQ(platform::stringValue(wizard->appt_time, "from"), "540");
  // The day chosen stays Saturday the 3rd: the arrows only moved the picker since.
  EXPECT_TRUE(driver.findText("3-Jan-2026 - 9:00 AM to 9:45 AM")) << driver.tree();
}

// Two slot requests overlap and their replies arrive in the wrong order. The 2nd's reply has one
// slot and the 3rd's has two, so the length of the list shows which was kept. The late reply must
// leave the list alone, and the spinner must still end up stopped.
TEST_F(ServiceAndTime, AReplyForADayNoLongerChosenIsDropped) {
  // Atomic because the handler runs on another thread: it can be blocked at the gate while the
  // test goes on tapping.
  std::atomic<int> asked{0};
  // The first day's reply is held until the second day's has been shown.
  zvtest::ReplyGate firstDay;
  server->setHandler("/iphone/reserv_item_time.php", [&asked, &firstDay](const zvserver::RecordedRequest& request)
                                                         -> std::optional<zvserver::Reply> {
    ++asked;
    if (request.queryValue("date") == "2026-01-02") {
      firstDay.waitUntilOpen();
      return zvserver::Reply{200, "application/json", R"([{"from":"600","to":"630"}])"};
    }
    return zvserver::Reply{200, "application/json", R"([{"from":"720","to":"750"},{"from":"780","to":"810"}])"};
  });
  auto times = timesFor({});
  auto navigationStandIn = open<ReservationViewController>(salonTab());
  ASSERT_TRUE(navigationStandIn);
  navigation->pushViewController(times, false);
  // Only the layout is run here. Settling waits for background requests, and the first one cannot
  // finish until firstDay is opened below, so settleAll at this point would wait without end.
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap(">"));
  ASSERT_TRUE(runUntil([&] { return times->time_list.size() == 2; }));
  firstDay.open();
  settleAll();
  EXPECT_EQ(asked.load(), 2);
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-03");
  ASSERT_EQ(times->time_list.size(), 2u);
  EXPECT_EQ(platform::stringValue(times->time_list[0], "from"), "720");
  EXPECT_FALSE(times->activityIndicator->isAnimating());
}

// Three quiet outcomes: an empty reply clears the list, error 9 logs the user out without an alert
// and keeps the list, and a service closed all week sends no request but says so on the screen.
TEST_F(ServiceAndTime, EmptyAndExpiredSlotRepliesAndAServiceNeverOpen) {
  auto times = timesFor({});
  auto tab = open<ReservationViewController>(salonTab());
  writeFixture("reserv_item_time@tab_id=602", "[]");
  navigation->pushViewController(times, false);
  settleAll();
  EXPECT_TRUE(times->time_list.empty());
  // A marker entry. If it is still there after the error reply, the list was kept and not emptied
  // or refilled.
  times->time_list = {Value{{"from", "1"}}};
  writeFixture("reserv_item_time@tab_id=602", R"([{"error":"9"}])");
  times->loadServiceTimes();
  settleAll();
  EXPECT_EQ(times->time_list.size(), 1u);
  EXPECT_FALSE(ReservationSession::isLoggedIn());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

  server->clearLog();
  auto never = timesFor({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  navigation->pushViewController(never, false);
  settleAll();
  EXPECT_TRUE(server->requestsTo("/iphone/reserv_item_time.php").empty());
  EXPECT_TRUE(driver.findText("This service has no open days."));
}

// The network is blamed only when no answer came: a refusal says the
// salon's words (or that it refused), an answer that says nothing says so,
// and the times shown stay.
TEST_F(ServiceAndTime, TheSlotsSayARefusalOrAnUnreadableAnswerAndKeepTheirList) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* alert;
  };
  // A 403 and a 200 both have their body read for the salon's words, but a 500 does not: "database
  // down" stays out of the alert, which blames the connection. The bare code 3 has no words to
  // show, so a general refusal takes their place.
  const Case cases[] = {
      {"refused with words", 200, R"([{"error":"Closed for a private event"}])", "Fail|Closed for a private event|OK"},
      {"an error object with a message", 200, R"({"error":{"message":"Closed for a private event"}})",
       "Fail|Closed for a private event|OK"},
      {"a bare code", 200, R"({"error":3})", "Fail|The salon refused the request.|OK"},
      {"403 with an error object", 403, R"({"error":"Not open to bookings"})", "Fail|Not open to bookings|OK"},
      {"garbage", 200, "<html>oops", "Fail|The salon's answer could not be read. Please try again.|OK"},
      {"an object without an error", 200, R"({"slots":[]})",
       "Fail|The salon's answer could not be read. Please try again.|OK"},
      {"server error", 500, R"({"error":"database down"})", "Fail|Connection Error|ok"},
  };
  // Null while the screen opens, so the handler supplies no reply of its own to that first
  // request. The loop then points it at one case at a time, and settles before moving on so that
  // no request is answered with the next case's reply.
  const Case* current = nullptr;
  server->setHandler("/iphone/reserv_item_time.php",
                     [&current](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
                       if (!current) return std::nullopt;
                       return zvserver::Reply{current->status, "application/json", current->body};
                     });
  auto times = timesFor({});
  auto tab = open<ReservationViewController>(salonTab());
  navigation->pushViewController(times, false);
  settleAll();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    times->time_list = {Value{{"from", "1"}}};
    times->loadServiceTimes();
    settleAll();
    EXPECT_EQ(alertText(), c.alert);
    // Clears the alert so that the next round's alertText reads that round's own.
    platform::AlertView::discardAll();
    EXPECT_EQ(times->time_list.size(), 1u);
    // Unlike error 9, none of these replies ends the session.
    EXPECT_TRUE(ReservationSession::isLoggedIn());
  }
  current = nullptr;
}

// A tap in the month only marks a day, and Done applies it to both the picker and the slots.
// Sunday the 11th is closed, so tapping it and then Done leaves the 8th chosen.
TEST_F(ServiceAndTime, TheMonthCalendarMarksPastAndClosedDays) {
  auto times = timesFor({"Sunday"});
  auto tab = open<ReservationViewController>(salonTab());
  navigation->pushViewController(times, false);
  settleAll();
  ASSERT_TRUE(driver.tap("Calendar"));
  platform::RunLoop::main().advance(platform::Duration(1));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "month");
  // A tap on the 8th, then Done: the picker and the slots move there.
  auto eighth = driver.findAllText("8");
  ASSERT_FALSE(eighth.empty());
  ASSERT_TRUE(driver.tapView(eighth.front()));
  ASSERT_TRUE(driver.tap("Done"));
  settleAll();
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-08");
  EXPECT_EQ(times->dayPicker->title(), "Thu, Jan 8, 2026");
  EXPECT_TRUE(times->monthCalendar->hidden);
  // A closed Sunday is not taken.
  ASSERT_TRUE(driver.tap("Calendar"));
  ASSERT_TRUE(driver.tapView(driver.findAllText("11").front()));
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-08");
}

TEST_F(ServiceAndTime, OnATabletTheMonthCalendarFloatsBesideTheBarButton) {
  // Set before any screen is built, so that the time screen takes its tablet form from the start.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto times = timesFor({"Sunday"});
  auto tab = open<ReservationViewController>(salonTab());
  navigation->pushViewController(times, false);
  settleAll();
  // The bar button is the calendar picture.
  ASSERT_TRUE(times->calendarButton->image);
  ASSERT_TRUE(driver.tap("Calendar"));
  settleAll();
  ASSERT_TRUE(times->popOverController && times->popOverController->isPopoverVisible());
  EXPECT_EQ(times->popOverController->contentFrame().width(), 320);
  // The calendar is not drawn over the day picker and the slots.
  EXPECT_NE(times->monthCalendar->superviewPointer(), times->view().get());
  auto eighth = driver.findAllText("8");
  ASSERT_FALSE(eighth.empty());
  ASSERT_TRUE(driver.tapView(eighth.front()));
  ASSERT_TRUE(driver.tap("Done"));
  settleAll();
  EXPECT_FALSE(times->popOverController->isPopoverVisible());
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-08");
  // A tap outside the popover chooses as Done does.
  ASSERT_TRUE(driver.tap("Calendar"));
  ASSERT_TRUE(driver.tapView(driver.findAllText("9").front()));
  times->popOverController->userTapOutside();
  settleAll();
  EXPECT_FALSE(times->popOverController->isPopoverVisible());
  EXPECT_EQ(times->dayText(times->selectedDate), "2026-01-09");
  // An ASSERT that fails earlier returns before this line; TearDown resets the device as well, so
  // the tablet profile does not reach the next test.
  platform::Device::reset();
}

TEST_F(ServiceAndTime, TheDevicesRegionWritesMonthAndWeekdayNamesTimesAndPrices) {
  // The result tests true when a setting is refused, so false here means the region was taken. The
  // french case below is the refusal, and fr_FR stays in force after it.
  ASSERT_FALSE(platform::Device::applySetting("region=fr_FR"));
  // French groups thousands with a narrow no-break space and puts a no-break space before the euro
  // sign. Ordinary spaces look alike but would not match.
  EXPECT_EQ(ReservationServiceViewController::priceText(Value{{"price", "1234.5"}, {"currency", "EUR"}}),
            "1\u202f234,50\u00a0€");
  auto times = timesFor({"Sunday"});
  auto tab = open<ReservationViewController>(salonTab());
  navigation->pushViewController(times, false);
  settleAll();
  EXPECT_EQ(times->dayPicker->title(), "ven. 2 janv. 2026");
  EXPECT_TRUE(driver.findText("09:00"));
  ASSERT_TRUE(driver.tap("Calendar"));
  platform::RunLoop::main().advance(platform::Duration(1));
  settleAll();
  EXPECT_TRUE(driver.findText("janvier 2026"));
  EXPECT_EQ(driver.findAllText("M").size(), 2u);  // mardi and mercredi
  // A fixed form for the server whatever the region.
  EXPECT_EQ(BusinessTime::format(Date{kClockStart}, "yyyy-MM-dd EEE"), "2026-01-01 Thu");
  // A bad region changes nothing.
  EXPECT_TRUE(platform::Device::applySetting("region=french"));
  EXPECT_EQ(platform::DateFormatter::regionLocale(), "fr_FR");
  platform::Device::reset();
  EXPECT_EQ(platform::DateFormatter::regionLocale(), "en_US");
}

TEST_F(ServiceAndTime, CalendarViewsCountDaysInTheBusinessZone) {
  // 02:00 GMT on 6 March 2013.
  Date early{1362535200};
  // The function is called for the offset when a date is shown, so the zone changes below reach
  // DayPicker without setting it again.
  platform::CalendarZone::setCalendarZoneOffset([] { return BusinessTime::offsetSeconds(); });
  BusinessTime::setZone(kNewYork);
  EXPECT_EQ(platform::DayPicker::titleFor(early), "Tue, Mar 5, 2013");
  // 02:00 less five hours is 21:00 on the day before, Tuesday the 5th. Weekdays count from Sunday
  // as 1, which makes Tuesday 3.
  auto parts = BusinessTime::breakdown(early);
  EXPECT_EQ(parts.day, 5);
  EXPECT_EQ(parts.hour, 21);
  EXPECT_EQ(parts.weekday, 3);
  platform::UserDefaults::standard().removeObjectForKey(BusinessTime::kZoneKey);
  EXPECT_EQ(platform::DayPicker::titleFor(early), "Wed, Mar 6, 2013");
  // A stored fraction of a second is dropped: the offset is a whole number, 19800, or five and a
  // half hours.
  platform::UserDefaults::standard().setObject(BusinessTime::kZoneKey, 19800.5);
  EXPECT_EQ(BusinessTime::offsetSeconds(), 19800);
  // The slot request's date for a device west of the business: the business's day.
  auto times = timesFor({});
  // The location's zone wins over the New York one set by timesFor. One hour east of GMT, 23:10 on
  // the 30th is 00:10 on Tuesday the 31st; in New York it would still be the 30th.
  times->location = Value{{"timezone", "3600"}};
  times->selectedDate = Date{1388445000};  // 23:10 GMT on 30 December 2013
  EXPECT_NE(times->urlForServiceTime().find("&day=Tuesday&date=2013-12-31&"), std::string::npos);
  // 15:00 GMT is 16:00 there, so this one keeps its date.
  times->selectedDate = Date{1388415600};
  EXPECT_NE(times->urlForServiceTime().find("&date=2013-12-30&"), std::string::npos);
  platform::CalendarZone::setCalendarZoneOffset(nullptr);
}

}  // namespace
}  // namespace zv
