// Picks a date, a time, both, or a count-down duration. The user's choice
// (from the driver) is clamped to the allowed range and sends ValueChanged.
#pragma once
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/ui/Control.h"

namespace platform {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
 public:
  ZV_CLASS_NAME(DatePicker, Control)
  DatePicker();
  explicit DatePicker(Rect frame);

  TimePoint date() const { return date_; }
  // Clamped to the minimum and maximum; programmatic, so no ValueChanged.
  void setDate(TimePoint date, bool animated = false);
  void userSetDate(TimePoint date);
  // Count-down mode, in seconds (whole minutes, under a day).
  double countDownDuration() const { return countDown_; }
  void setCountDownDuration(double seconds);
  void userSetCountDownDuration(double seconds);
  // A person spins the wheel at x (this picker's coordinates) by rows (up:
  // later). The wheels from the left: count-down hours | minutes; time
  // hours | minutes; date month | day | year; date and time day | hours |
  // minutes. A minutes wheel goes round without moving the hours.
  void userSpin(double x, int rows);

  // The date as the device's region writes it for the mode ("Dec 16, 2026",
  // "3:05 PM", both), in the device's time zone; the count-down as "H:MM".
  std::string visibleText() const override;

  DatePickerMode datePickerMode = DatePickerMode::DateAndTime;
  std::optional<TimePoint> minimumDate;
  std::optional<TimePoint> maximumDate;
  int minuteInterval = 1;

 private:
  TimePoint date_;
  double countDown_ = 0;
};

}  // namespace platform
