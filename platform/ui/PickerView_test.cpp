/*
 * Drives a picker and a date picker through their user-side calls and checks what the screen, the
 * delegate and the target get. Reloading and setting a date from code are checked beside them,
 * since both must also keep the value within its limits. The last test changes the region the
 * formatter uses and puts it back at the end.
 */
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {
// Both data source and delegate, so a pick is recorded by the title its row shows: row 3 gives "4
// guests".
struct Guests : PickerViewDataSource, PickerViewDelegate {
  int rows = 8;
  std::vector<std::string> picked;
  int numberOfComponentsInPickerView(PickerView&) override { return 1; }
  int numberOfRowsInComponent(PickerView&, int) override { return rows; }
  std::string titleForRow(PickerView&, int row, int) override { return std::to_string(row + 1) + " guests"; }
  void didSelectRow(PickerView& p, int row, int c) override { picked.push_back(titleForRow(p, row, c)); }
};
}  // namespace

TEST(PickerView, ShowsTheSelectedRowAndTellsTheUsersPick) {
  auto window = std::make_shared<Window>();
  auto picker = std::make_shared<PickerView>(Rect(0, 264, 320, 216));
  auto guests = std::make_shared<Guests>();
  picker->setDataSource(guests);
  picker->setDelegate(guests);
  window->addSubview(picker);
  window->makeKeyAndVisible();
  Driver driver;
  EXPECT_NE(driver.findText("1 guests"), nullptr);
  picker->userSelectRow(picker->rowWithTitle("4 guests", 0), 0);
  EXPECT_EQ(guests->picked, (std::vector<std::string>{"4 guests"}));
  EXPECT_NE(driver.findText("4 guests"), nullptr);
  // The last row is 7, so a pick of row 99 is ignored and the delegate hears nothing.
  picker->userSelectRow(99, 0);
  EXPECT_EQ(guests->picked.size(), 1u);
  guests->rows = 2;  // fewer rows: the selection stays inside them
  // Row 3 was selected; with two rows left the selection becomes row 1.
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST(DatePicker, ClampsToItsRangeAndReportsUserChanges) {
  auto picker = std::make_shared<DatePicker>();
  int changes = 0;
  picker->addTarget(ControlEvent::ValueChanged, [&] { ++changes; });
  TimePoint start = timePointFromSeconds(1767268800);  // 2026-01-01 12:00 UTC
  picker->minimumDate = start;
  picker->maximumDate = start + Duration(86400);
  picker->userSetDate(start - Duration(3600));
  EXPECT_EQ(picker->date(), start);
  // Ten days on is cut to the maximum, one day after start. A date set by code is not reported, so
  // changes keeps the one count from userSetDate.
  picker->setDate(start + Duration(10 * 86400));
  EXPECT_EQ(picker->date(), start + Duration(86400));
  EXPECT_EQ(changes, 1);
  picker->datePickerMode = DatePickerMode::CountDownTimer;
  // The odd 59 seconds are dropped to leave whole minutes: 5459 becomes 5400, shown as 1:30.
  picker->userSetCountDownDuration(5400 + 59);
  EXPECT_EQ(picker->countDownDuration(), 5400);
  EXPECT_EQ(picker->visibleText(), "1:30");
}

// The wheels show the date as the device's region writes it, for the mode.
TEST(DatePicker, ShowsItsDateAsTheRegionWritesIt) {
  auto picker = std::make_shared<DatePicker>();
  picker->setDate(timePointFromSeconds(1797433140));  // 2026-12-16 14:59 UTC
  struct Case {
    const char* region;
    DatePickerMode mode;
    const char* shown;
  } cases[] = {
      {"en_US", DatePickerMode::Date, "Dec 16, 2026"},
      {"en_US", DatePickerMode::Time, "2:59\u202fPM"},
      {"en_US", DatePickerMode::DateAndTime, "Dec 16, 2026 2:59\u202fPM"},
      {"fr_FR", DatePickerMode::Date, "16 d\u00e9c. 2026"},
      {"fr_FR", DatePickerMode::DateAndTime, "16 d\u00e9c. 2026 14:59"},
  };
  // Restored after the loop so that later tests see the region they expect; EXPECT goes on after a
  // mismatch, so the restore is still reached.
  const std::string region = DateFormatter::regionLocale();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.shown);
    DateFormatter::setRegionLocale(c.region);
    picker->datePickerMode = c.mode;
    EXPECT_EQ(picker->visibleText(), c.shown);
  }
  DateFormatter::setRegionLocale(region);
}
