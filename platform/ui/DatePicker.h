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

  // The date in UTC as "YYYY-MM-DD HH:MM", or the count-down as "H:MM".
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
