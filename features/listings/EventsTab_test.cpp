/*
 * Drives the Events tab through its feeds, list, detail screen and calendar, from a tap on a row
 * to the stored event. The fixture writes the feeds and fixes the time zone before a test opens
 * the tab, and puts the device's zone back afterwards. Most tests press real buttons and wait for
 * the loads and the calendar write to finish; two call the date and HTML helpers directly with
 * tables of cases.
 */
#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include "features/listings/EventDetailViewController.h"
#include "features/listings/EventsViewController.h"
#include "features/listings/ListingsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/EventStore.h"
#include "platform/services/system/EventViewController.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Ids come both as text and as a number, since the screen must read either. The second event runs
// past midnight, and the third has no minutes and no end time.
const Value kEvents = Value::parse(R"([
  {"id": "31", "title": "Carol singing", "day": "24", "month": "DEC", "date": "24-12-2013",
   "timefrom": "18:30", "timeto": "21:00", "section": "December"},
  {"id": 32, "title": "New Year dance", "day": "31", "month": "DEC", "date": "31-12-2013",
   "timefrom": "21:00", "timeto": "01:30", "section": "December"},
  {"id": "40", "title": "Pancake morning", "day": "4", "month": "MAR", "date": "04-03-2014",
   "timefrom": "9", "section": "March"}
])");

// Holds what the tests share: the feeds, a London clock, and helpers that open a row's detail and
// look for alerts.
class EventsTab : public zvtest::FeatureTabs {
 protected:
  EventsTab() : FeatureTabs("liststest", ListingsScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The device's zone, as the platform's date formats take it.
    deviceZone_.reset(icu::TimeZone::createDefault());
    // A fixed zone makes the expected dates the same on any machine, and London has the clock
    // change one case needs. adoptDefault takes ownership of the new zone.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/London"));
    writeFeed("events@tab_id=8", kEvents);
    writeFeed("event_detail@id=31",
              Value::parse(R"([{"description": "<p>Live <b>music</b> by the fire</p>"}])"));
    // Stands in for events without a reply of their own, such as id 32.
    writeFeed("event_detail", Value::parse(R"([{"description": "<p>All welcome.</p>"}])"));
  }
  void TearDown() override {
    // setDefault copies the zone, so deviceZone_ still owns its own and frees it with the fixture.
    icu::TimeZone::setDefault(*deviceZone_);
    FeatureTabs::TearDown();
  }
  // Item id 0 opens no event by itself; the list acts on ids from 1 up.
  static Value descriptor(int itemId = 0) {
    return Value{{"NavigationController", "YES"}, {"ViewController", "EventsViewController"}, {"TabLabel", "Events"}, {"tab_id", "8"},
                 {"item_id", std::to_string(itemId)}};
  }
  // Reads the text in the default zone, London here. A text that does not read throws from value()
  // and fails the test.
  static platform::Date local(const std::string& text) {
    platform::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm");
    return formatter.dateFromString(text).value();
  }
  // The detail of the tapped row, its description loaded.
  std::shared_ptr<EventDetailViewController> openEvent(const std::string& title) {
    // EXPECT is used because a function that returns a value cannot use ASSERT. If the wrong
    // screen is on top the result is null, which the callers assert on.
    EXPECT_TRUE(driver.tap(title));
    auto detail = topAs<EventDetailViewController>();
    if (detail) {
      // The feed finishes first and the web view then loads its HTML, so both must be done before
      // the page text can be read.
      EXPECT_TRUE(runUntil([&] { return detail->hasFinishedLoading && !detail->webview->isLoading(); }));
    }
    return detail;
  }
  static bool alertShowing(const std::string& title) {
    for (const auto& alert : platform::AlertView::visibleAlerts())
      if (alert->title == title) return true;
    return false;
  }

 private:
  std::unique_ptr<icu::TimeZone> deviceZone_;
};

TEST_F(EventsTab, ListsEventsWithTheirLeavesInSections) {
  auto tab = open<EventsViewController>(descriptor());
  auto& screen = *tab;
  // December holds two events and March one.
  ASSERT_EQ(screen.masterTableView->numberOfSections(), 2);
  // The height the cell's interface gives its frame.
  EXPECT_EQ(screen.masterTableView->rectForRowAtIndexPath({0, 1}).height(), 50);
  EXPECT_GOLDEN(tree(), "events-list");
}

TEST_F(EventsTab, TheAddButtonPutsTheEventInTheCalendarAndShowsItThere) {
  auto tab = open<EventsViewController>(descriptor());
  auto detail = openEvent("Carol singing");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->webview->pageText(), "Live music by the fire");
  auto requests = server->requestsTo("/iphone/event_detail.php");
  ASSERT_EQ(requests.size(), 1u);
  // The request carries the app code and the event's id, but no tab id.
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"id", "31"}}));
  EXPECT_GOLDEN(tree(), "event-detail");

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(runUntil([] { return alertShowing("Completed"); }));
  auto stored = platform::EventStore().events();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].title, "Carol singing");
  EXPECT_EQ(stored[0].startDate, local("2013-12-24 18:30"));
  EXPECT_EQ(stored[0].endDate, local("2013-12-24 21:00"));
  // A tag's space stands beside the text's own: "Live <b>music" has one of each, hence the double
  // space. The tags at both ends leave a space there too.
  EXPECT_EQ(stored[0].notes, " Live  music  by the fire ");

  ASSERT_TRUE(driver.pressAlertButton("Yes"));
  auto shown = topAs<platform::EventViewController>();
  ASSERT_TRUE(shown);
  // The identifier shows that the screen opened the stored event, not the unsaved copy it was made
  // from.
  EXPECT_EQ(shown->event.eventIdentifier, stored[0].eventIdentifier);
  EXPECT_TRUE(shown->allowsEditing);
  EXPECT_GOLDEN(tree(), "event-in-calendar");
}

TEST_F(EventsTab, EachTapOnAddAddsAnotherCopyAndNoLeavesTheDetailShowing) {
  auto tab = open<EventsViewController>(descriptor());
  auto detail = openEvent("New Year dance");
  ASSERT_TRUE(detail);
  platform::Driver driver(window);
  // The screen does not look for an earlier copy, so two taps store two events.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver.tap("Add"));
    ASSERT_TRUE(runUntil([] { return alertShowing("Completed"); }));
    ASSERT_TRUE(driver.pressAlertButton("No"));
  }
  // "No" is button 1, which opens nothing.
  EXPECT_EQ(top(), detail);
  auto stored = platform::EventStore().events();
  ASSERT_EQ(stored.size(), 2u);
  // Past midnight: the dance ends on New Year's morning.
  EXPECT_EQ(stored[1].startDate, local("2013-12-31 21:00"));
  EXPECT_EQ(stored[1].endDate, local("2014-01-01 01:30"));
}

TEST_F(EventsTab, ACalendarThatRefusesTheEventTellsTheUser) {
  struct Case {
    const char* name;
    bool access;
    Value row;
  };
  Value badDate = kEvents[0];
  // Year first does not fit dd-MM-yyyy, so the event has neither start nor end and the store turns
  // it down.
  badDate["date"] = "2013-12-24";
  const Case cases[] = {
      {"access refused", false, kEvents[0]},
      {"date unreadable", true, badDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the answer left by the case before, so that access is asked for again and gets this
    // case's answer.
    platform::EventStore::resetAccess();
    platform::EventStore::setAccessAnswer(c.access);
    writeFeed("events@tab_id=8", Value::array({c.row}));
    // Past the lists' thirty days, so this case's reply is asked for.
    platform::RunLoop::main().advance(platform::Duration(31 * 86400.0));
    auto tab = open<EventsViewController>(descriptor());
    ASSERT_TRUE(openEvent("Carol singing"));
    platform::Driver driver(window);
    ASSERT_TRUE(driver.tap("Add"));
    ASSERT_TRUE(runUntil([] { return alertShowing("Not Added"); }));
    EXPECT_FALSE(alertShowing("Completed"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    // Access is given back before the store is read, so an empty list means that nothing was
    // saved, not that reading was refused.
    platform::EventStore::setAccessAnswer(true);
    platform::EventStore::resetAccess();
    EXPECT_TRUE(platform::EventStore().events().empty());
  }
}

TEST_F(EventsTab, ReadsTheRowsDateAndTimesOnTheWallClock) {
  struct Case {
    const char* date;
    const char* from;
    const char* to;
    const char* start;
    const char* end;
  };
  // A missing end counts as 00:00: with a start at 20:00 it falls on the next day, but with no
  // start either both are the same midnight. On 30 March counting seconds from midnight would give
  // 19:30 instead of 18:30.
  const Case cases[] = {
      {"24-12-2013", "18:30", "21:00", "2013-12-24 18:30", "2013-12-24 21:00"},
      {"24-12-2013", "9", "10:15", "2013-12-24 09:00", "2013-12-24 10:15"},
      {"31-12-2013", "21:00", "01:30", "2013-12-31 21:00", "2014-01-01 01:30"},
      {"24-12-2013", "20:00", nullptr, "2013-12-24 20:00", "2013-12-25 00:00"},
      {"24-12-2013", nullptr, nullptr, "2013-12-24 00:00", "2013-12-24 00:00"},
      // The morning the clocks go forward in London.
      {"30-03-2014", "18:30", "21:00", "2014-03-30 18:30", "2014-03-30 21:00"},
      {"28-02-2014", "23:00", "00:30", "2014-02-28 23:00", "2014-03-01 00:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + (c.from ? c.from : "-") + " " + (c.to ? c.to : "-"));
    Value row{{"date", c.date}};
    // A null time leaves the key out of the row altogether.
    if (c.from) row["timefrom"] = c.from;
    if (c.to) row["timeto"] = c.to;
    auto times = EventDetailViewController::eventTimes(row);
    EXPECT_EQ(times.start, local(c.start));
    EXPECT_EQ(times.end, local(c.end));
  }
  // The last date has the right shape but names no real day, and must not roll over into March.
  for (const char* unreadable : {"2013-12-24", "", "31-02-2014"}) {
    auto times = EventDetailViewController::eventTimes(Value{{"date", unreadable}, {"timefrom", "10:00"}});
    EXPECT_FALSE(times.start) << unreadable;
    EXPECT_FALSE(times.end) << unreadable;
  }
}

TEST_F(EventsTab, FlattenedHtmlHasOneSpaceForEachTag) {
  struct Case {
    std::optional<std::string> html;
    std::optional<std::string> flat;
  };
  // Entities are not decoded, a lone "<" stays, and a tag used twice is replaced in both places.
  const Case cases[] = {
      {"<p>Live <b>music</b></p>", " Live  music  "},
      {"<p class=\"x\">A</p><p class=\"x\">B</p>", " A  B "},
      {"Fish &amp; chips", "Fish &amp; chips"},
      {"a < b", "a < b"},
      {"  \n ", "  \n "},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EventDetailViewController::flattenHTML(c.html), c.flat) << c.html.value_or("(none)");
}

TEST_F(EventsTab, AnItemIdOpensItsEventHalfASecondAfterItsRowShowsOnce) {
  auto tab = open<EventsViewController>(descriptor(32));
  // The id is cleared as soon as its row is filled, before the detail opens.
  EXPECT_EQ(tab->item_id, 0);
  platform::RunLoop::main().advance(platform::Duration(0.4));
  EXPECT_EQ(top(), tab);
  // Together with the 0.4 seconds above this reaches the half second.
  platform::RunLoop::main().advance(platform::Duration(0.1));
  auto detail = topAs<EventDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "New Year dance");
  platform::Driver(window).goBack();
  // Waits well past the delay: coming back to the list must not open the event again.
  platform::RunLoop::main().advance(platform::Duration(1));
  EXPECT_EQ(top(), tab);
}

TEST_F(EventsTab, RowsLieTranslucentOverAFeedBackground) {
  addPicture("bg.png", zvtest::solidPng(32, 48, {40, 120, 200, 255}));
  Value events = kEvents;
  // The picture's address travels in the first row of the feed.
  events[0]["background"] = urlOf("bg.png");
  writeFeed("events@tab_id=8", events);
  auto tab = open<EventsViewController>(descriptor());
  ASSERT_TRUE(tab->backgroundImageView);
  auto cell = tab->masterTableView->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell && cell->backgroundView());
  // The picture changes the alpha alone; the first row keeps its odd-row colour.
  EXPECT_EQ(cell->backgroundView()->alpha, 0.7);
  EXPECT_EQ(cell->backgroundView()->backgroundColor, root->oddRowColour);
}

}  // namespace
}  // namespace zv
