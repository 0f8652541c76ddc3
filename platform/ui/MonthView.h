// A month calendar: the month's title between arrows, the weekday initials
// from Sunday, and six weeks of day tiles. Days are counted in the calendar
// views' zone (CalendarZone). Its data source marks days (closed or past),
// its delegate hears day taps and month changes; without a delegate a tap
// selects the day.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CalendarZone.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class MonthDayTile : public Button {
 public:
  ZV_CLASS_NAME(MonthDayTile, Button)
  MonthDayTile() : Button(ButtonType::Custom) {}
  Date day;
  bool marked = false, chosenDay = false, otherMonth = false;
  std::string dumpDetails() const override;
};

class MonthView : public View {
 public:
  ZV_CLASS_NAME(MonthView, View)
  static constexpr double kTileHeight = 40;
  static constexpr double kHeight = 44 + 20 + 6 * kTileHeight;
  explicit MonthView(Rect frame);

  // Marks for each day from first to last (midnights in the zone), in order.
  std::function<std::vector<bool>(Date first, Date last)> marksForRange;
  std::function<void(Date day)> didTapDay;
  std::function<void()> didChangeMonth;

  // Selects the day of date and shows its month.
  void selectDate(Date date);
  Date selectedDate() const { return selected_; }
  // The first of the month shown.
  Date monthShown() const { return month_; }
  void showNextMonth();
  void showPreviousMonth();
  void reload();

 private:
  void showMonthOf(Date date);
  std::shared_ptr<Label> title_;
  std::shared_ptr<Button> previous_, next_;
  std::vector<std::shared_ptr<MonthDayTile>> tiles_;
  Date month_, selected_;
};

}  // namespace platform
