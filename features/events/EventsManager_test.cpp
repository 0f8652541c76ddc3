/*
 * Runs the events screens against a test server: each test writes feeds, opens the list from a tab
 * descriptor, drives it by taps or by time and checks the labels, requests, alerts or calendar
 * that result. The fixture holds the shared feed of four events and the helper that opens one of
 * them. Order matters throughout: feeds and faults are set before the request that meets them, and
 * the run loop is driven by hand until loading, delays or alerts are done. One test also compares
 * the view tree with stored goldens.
 */
#include <gtest/gtest.h>

#include "platform/services/system/Device.h"

#include <fstream>
#include <iterator>

#include "features/events/EventManagerDetailViewController.h"
#include "features/events/EventManagerTableCell.h"
#include "features/events/EventsManagerViewController.h"
#include "features/events/TabPanel.h"
#include "features/events/EventsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/EventStore.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

class EventsManager : public zvtest::FeatureTabs {
 protected:
  EventsManager() : FeatureTabs("eventstest", EventsScreens::registerScreens) {}

  // root and addPicture come from the base fixture, so its SetUp runs first.
  void SetUp() override {
    FeatureTabs::SetUp();
    root->oddRowColour = platform::Color::rgba(0.95, 0.92, 0.98);
    root->evenRowColour = platform::Color::whiteColor();
    addPicture("cover.png", zvtest::solidPng(64, 32, {120, 40, 160, 255}));
    addPicture("hall.png", zvtest::solidPng(32, 48, {40, 20, 60, 255}));
    platform::UserDefaults::standard().setObject(
        "settings", Value{{"NavigationBarColor", "2B1140"}, {"NavigationTextColor", "F5E9FF"}, {"nav_tint_opacity", "80"}});
  }
  static Value event(const std::string& id, const std::string& title, const std::string& date,
                     const std::string& from, const std::string& to) {
    Value row{{"id", id}, {"title", title}, {"date", date}, {"timefrom", from}, {"timeto", to}};
    return row;
  }
  // The rows cover the awkward cases: 11 has no end time, "7&x=1" would break an unescaped query,
  // and the last has times but no date. Its id is then turned from text into the number 12, so
  // that ids of both kinds are in the feed.
  Value fourEvents() {
    Value rows = Value::array({event("10", "Tideline Quartet", "05-01-2013", "09:00", "17:30"),
                               event("11", "Open mic", "12-02-2013", "19:00", ""),
                               event("7&x=1", "Harbour Carols", "24-12-2013", "18:30", "22:00"),
                               event("12", "Jazz brunch", "", "11:00", "14:00")});
    rows[3]["id"] = 12;
    return rows;
  }
  // 420 is also the tab_id in the feed names, so the two must change together. item_id goes in as
  // text and is left out when zero.
  static Value descriptor(long long itemId = 0) {
    Value d = tabDescriptor("EventsManagerViewController", "Events", 420);
    if (itemId) d["item_id"] = std::to_string(itemId);
    return d;
  }
  std::shared_ptr<EventManagerTableCell> rowAt(EventsManagerViewController& list, int row) {
    return std::dynamic_pointer_cast<EventManagerTableCell>(list.masterTableView->cellForRowAtIndexPath({0, row}));
  }
  // Opens the event row showing title and waits for its page's request.
  std::shared_ptr<EventManagerDetailViewController> openEvent(const std::string& title) {
    // EXPECT and not ASSERT, since gtest's fatal macros need a function returning void; a null
    // page goes back for the caller to assert.
    EXPECT_TRUE(driver.tap(title));
    auto page = topAs<EventManagerDetailViewController>();
    EXPECT_TRUE(page);
    if (!page) return page;
    // Waits for the request to end, not to succeed, so it also serves the dropped connection.
    EXPECT_TRUE(runUntil([&] { return !page->connEventDetail.isLoading(); }));
    settleAll();
    return page;
  }
};

// A list the server can't give says so in the app's words, and the row retries.
TEST_F(EventsManager, AFailedListSaysItCouldNotBeLoadedAndItsRowRetries) {
  // The good feed is in place from the start; the fault hides it, so clearing the fault is all the
  // retry needs to succeed.
  writeFeed("events_v2@tab_id=420", fourEvents());
  server->setFault("/iphone/events_v2.php", zvserver::Fault::httpStatus(404));
  auto list = open<EventsManagerViewController>(descriptor());
  ASSERT_TRUE(list);
  const std::string message = "The content could not be loaded.\nTap here to retry";
  EXPECT_EQ(list->emptyTableMessage, message);
  server->clearFaults();
  ASSERT_TRUE(driver.tap(message));
  settleScreen(list);
  EXPECT_FALSE(list->tableIsEmpty);
  EXPECT_TRUE(rowAt(*list, 0));
}

TEST_F(EventsManager, RowsShowTheLeafAndTheDateLineAndOpenTheEventPage) {
  Value rows = fourEvents();
  // The first row names the background for the whole list. The picture arrives after the rows, so
  // the test waits for its view before comparing the golden.
  rows[0]["background"] = urlOf("hall.png");
  writeFeed("events_v2@tab_id=420", rows);
  writeFeed("event_v2_detail@id=10",
             Value::array({Value{{"image", urlOf("cover.png")},
                                 {"description", "<p>Five nights of <b>jazz</b> on the quay.</p>"}}}));
  auto list = open<EventsManagerViewController>(descriptor());
  ASSERT_TRUE(list);
  ASSERT_TRUE(runUntil([&] { return list->masterTableView->backgroundView() != nullptr; }));
  settleAll();
  EXPECT_GOLDEN(tree(), "events-list");

  auto asked = server->requestsTo("/iphone/events_v2.php");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].queryValue("app_code"), "eventstest");
  EXPECT_EQ(asked[0].queryValue("device"), "iphone");

  // Row 1 keeps the dash with nothing after it, and row 3 shows nothing although it has times,
  // since its date is empty.
  struct Line {
    int row;
    const char* month;
    const char* day;
    const char* line;
  } lines[] = {{0, "JAN", "05", "Jan 5, 2013   9:00 AM - 5:30 PM"},
               {1, "FEB", "12", "Feb 12, 2013   7:00 PM - "},
               {3, "", "", ""}};
  for (const auto& l : lines) {
    auto cell = rowAt(*list, l.row);
    ASSERT_TRUE(cell) << l.row;
    EXPECT_EQ(cell->monthLabel->text, l.month) << l.row;
    EXPECT_EQ(cell->dayLabel->text, l.day) << l.row;
    EXPECT_EQ(cell->monthLabel->textColor, platform::Color::black()) << "month and day in black";
    EXPECT_EQ(cell->dayLabel->textColor, platform::Color::black());
    EXPECT_EQ(cell->dateLabel->text, l.line) << l.row;
  }
  // In France the same rows read the French way.
  ASSERT_FALSE(platform::Device::applySetting("region=fr_FR"));
  // Cells keep the text they were filled with, so the new region shows only after a reload and a
  // layout.
  list->masterTableView->reloadData();
  window->layoutIfNeeded();
  auto french = rowAt(*list, 0);
  ASSERT_TRUE(french);
  EXPECT_EQ(french->monthLabel->text, "JANV.");
  EXPECT_EQ(french->dateLabel->text, "5 janv. 2013   09:00 - 17:30");
  // Back to the default region for the rest of the test, the page golden included.
  platform::Device::reset();
  list->masterTableView->reloadData();
  window->layoutIfNeeded();
  // Rows count from 0, and row 0 takes the odd colours.
  EXPECT_EQ(rowAt(*list, 0)->titleLabel->textColor, list->oddRowTextColour);
  EXPECT_EQ(rowAt(*list, 1)->titleLabel->textColor, list->evenRowTextColour);
  EXPECT_EQ(rowAt(*list, 1)->backgroundView()->alpha, 0.5) << "translucent rows over the background";

  auto page = openEvent("Tideline Quartet");
  ASSERT_TRUE(page);
  // Picture and text load separately, so both are awaited before the golden.
  ASSERT_TRUE(runUntil([&] { return page->coverPhotoView->image != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return !page->infoView->isLoading(); }));
  EXPECT_EQ(page->infoView->pageText(), "Five nights of jazz on the quay.");
  EXPECT_EQ(page->title(), "Events");
  EXPECT_EQ(page->cur_event["title"], "Tideline Quartet");
  EXPECT_GOLDEN(tree(), "event-page");
}

TEST_F(EventsManager, TheEventIdTravelsEncodedAndABadDetailShowsNothing) {
  writeFeed("events_v2@tab_id=420", fourEvents());
  // An object where the other tests give an array with one object in it: the page must take it as
  // no detail, with no picture and no alert.
  writeFeed("event_v2_detail", Value{{"error", "no such event"}});
  auto list = open<EventsManagerViewController>(descriptor());
  ASSERT_TRUE(list);
  auto page = openEvent("Harbour Carols");
  ASSERT_TRUE(page);
  auto asked = server->requestsTo("/iphone/event_v2_detail.php");
  ASSERT_EQ(asked.size(), 1u);
  // Unescaped, the query would split into id = 7 and x = 1.
  EXPECT_EQ(asked[0].queryValue("id"), "7&x=1");
  EXPECT_FALSE(asked[0].queryValue("x")) << "the id's own & stays inside it";
  EXPECT_TRUE(page->event_detail.empty());
  EXPECT_FALSE(page->coverPhotoView->image);
  EXPECT_TRUE(alertTitles().empty());

  // A transport failure tells the user, on the page in the app's words.
  ASSERT_TRUE(driver.goBack());
  // Set only after the first page has loaded, so the fault meets the second request alone.
  server->setFault("/iphone/event_v2_detail.php", zvserver::Fault::droppedConnection());
  page = openEvent("Tideline Quartet");
  ASSERT_TRUE(page);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"));
}

TEST_F(EventsManager, TheDescriptorsItemOpensOnceHalfASecondAfterItsRowShows) {
  writeFeed("events_v2@tab_id=420", fourEvents());
  writeFeed("event_v2_detail", Value::array({Value{{"image", ""}, {"description", "<p>Brunch.</p>"}}}));
  auto list = open<EventsManagerViewController>(descriptor(12));
  ASSERT_TRUE(list);
  EXPECT_TRUE(topAs<EventsManagerViewController>()) << "not yet";
  // The clock is moved by hand: 0.4 s is short of the half second, and 0.2 more makes 0.6, past
  // it.
  platform::RunLoop::main().advance(platform::Duration(0.4));
  EXPECT_TRUE(topAs<EventsManagerViewController>()) << "not yet";
  platform::RunLoop::main().advance(platform::Duration(0.2));
  auto page = topAs<EventManagerDetailViewController>();
  ASSERT_TRUE(page) << "the row given as the number 12 matches item_id 12";
  EXPECT_EQ(page->cur_event["title"], "Jazz brunch");
  ASSERT_TRUE(runUntil([&] { return !page->connEventDetail.isLoading(); }));
  settleAll();

  ASSERT_TRUE(driver.goBack());
  // The reload fills the matching row again; the list cleared its item_id the first time, so a
  // full second passes with no page.
  list->masterTableView->reloadData();
  platform::RunLoop::main().advance(platform::Duration(1.0));
  EXPECT_TRUE(topAs<EventsManagerViewController>()) << "only once";
}

TEST_F(EventsManager, TheStripGivesEachTabItsTitleAndAnEqualShareAndSwitchesTheTable) {
  // The titles take 210 of 320, and the 110 left over give 27.5 to each of the four tabs. Widths
  // are cut to whole numbers, 40 + 27.5 to 67, and each x is the sum of the widths before it, so
  // the strip ends at 318.
  auto spans = TabPanel::tabSpans(320, {40, 70, 50, 50});
  ASSERT_EQ(spans.size(), 4u);
  const int xs[] = {0, 67, 164, 241}, widths[] = {67, 97, 77, 77};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(spans[i].x, xs[i]) << i;
    EXPECT_EQ(spans[i].width, widths[i]) << i;
  }
  EXPECT_TRUE(TabPanel::tabSpans(320, {}).empty());

  writeFeed("events_v2@tab_id=420", fourEvents());
  writeFeed("event_v2_detail", Value::array({Value{{"image", ""}, {"description", "<p>About the night.</p>"}}}));
  ASSERT_TRUE(open(descriptor()));
  auto page = openEvent("Tideline Quartet");
  ASSERT_TRUE(page);
  auto& strip = *page->tabPanel;
  ASSERT_EQ(strip.tab_list.size(), 4u);
  EXPECT_EQ(strip.tab_list[0]->frame().x(), 0);
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(strip.tab_list[i]->frame().x(), strip.tab_list[i - 1]->frame().maxX()) << "side by side from the left";

  ASSERT_TRUE(driver.tap("Comments"));
  window->layoutIfNeeded();
  EXPECT_EQ(page->selectedTabIndex, EventManagerDetailViewController::kComments);
  EXPECT_EQ(page->rowHeight, 82);
  EXPECT_NE(page->detailTable->tableFooterView(), page->infoView) << "the About text leaves";
  auto second = strip.tab_list[1]->frame();
  // The active mark reaches 5 past its tab on both sides, hence x - 5 and width + 10.
  EXPECT_EQ(strip.tabActive->frame(), platform::Rect(second.x() - 5, 0, second.width() + 10, 36));

  ASSERT_TRUE(driver.tap("About"));
  EXPECT_EQ(page->detailTable->tableFooterView(), page->infoView);
}

TEST_F(EventsManager, PlusPutsTheEventInTheCalendarForAnHourWithAReminder) {
  writeFeed("events_v2@tab_id=420", fourEvents());
  writeFeed("event_v2_detail", Value::array({Value{{"image", ""}, {"description", "<p>Carols.</p>"}}}));
  ASSERT_TRUE(open(descriptor()));
  auto page = openEvent("Harbour Carols");
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Add"));
  // Lets the work queued by the tap finish, so the alert is up before it is read.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Completed"});

  // A newly made store finds the event, so it is kept beyond the object that saved it.
  auto saved = platform::EventStore().events();
  ASSERT_EQ(saved.size(), 1u);
  platform::DateFormatter local;
  local.setDateFormat("dd-MM-yyyy HH:mm");
  EXPECT_EQ(saved[0].title, "Harbour Carols");
  ASSERT_TRUE(saved[0].startDate && saved[0].endDate);
  EXPECT_EQ(local.stringFromDate(*saved[0].startDate), "24-12-2013 18:30");
  EXPECT_EQ(local.stringFromDate(*saved[0].endDate), "24-12-2013 19:30") << "an hour, whatever timeto says";
  ASSERT_EQ(saved[0].alarms.size(), 1u);
  // The alarm is an offset from the start: 18:30 back to 18:00 is 1800 seconds, so relativeOffset
  // is negative.
  EXPECT_EQ(local.stringFromDate(saved[0].startDate->addingSeconds(saved[0].alarms[0].relativeOffset)),
            "24-12-2013 18:00");
  std::ifstream file(platform::EventStore().file());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("SUMMARY:Harbour Carols"), std::string::npos) << "the iCalendar file holds it";
}

TEST_F(EventsManager, CalendarPermissionIsAskedOnceAndARefusalIsTold) {
  writeFeed("events_v2@tab_id=420", fourEvents());
  writeFeed("event_v2_detail", Value::array({Value{{"image", ""}, {"description", ""}}}));
  // Must come before "Add", which is when access is asked for.
  platform::EventStore::setAccessAnswer(false);
  ASSERT_TRUE(open(descriptor()));
  auto page = openEvent("Harbour Carols");
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Add"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Added"});
  EXPECT_EQ(platform::EventStore::authorizationStatusForEntityType(platform::EntityType::Event),
            platform::AuthorizationStatus::Denied);
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // A device that would ask again: the second "+" does not.
  platform::EventStore::resetAccess();
  ASSERT_TRUE(driver.tap("Add"));
  platform::RunLoop::main().runUntilIdle();
  // Asking would have settled the status either way, so one still NotDetermined shows that no
  // question was put.
  EXPECT_EQ(platform::EventStore::authorizationStatusForEntityType(platform::EntityType::Event),
            platform::AuthorizationStatus::NotDetermined);
  // This stored flag outlives resetAccess and remembers that the question was once asked.
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("requestAccessToEntityType"));

  // An event without a start time cannot be saved, and says so.
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  ASSERT_TRUE(driver.goBack());
  // This row has a timefrom of 11:00 but an empty date.
  page = openEvent("Jazz brunch");
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Add"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Not Added"});
}

}  // namespace
}  // namespace zv
