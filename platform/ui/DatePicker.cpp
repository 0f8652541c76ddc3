#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/RunLoop.h"

namespace platform {

DatePicker::DatePicker() : DatePicker(Rect(0, 0, 320, 216)) {}

DatePicker::DatePicker(Rect frame) : Control(frame), date_(RunLoop::main().now()) {}

void DatePicker::setDate(TimePoint d, bool) {
  if (minimumDate && d < *minimumDate) d = *minimumDate;
  if (maximumDate && d > *maximumDate) d = *maximumDate;
  date_ = d;
}

void DatePicker::userSetDate(TimePoint d) {
  if (!enabled) return;
  setDate(d);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::setCountDownDuration(double seconds) {
  double minutes = std::floor(std::clamp(seconds, 0.0, 86400.0 - 60) / 60);
  countDown_ = minutes * 60;
}

void DatePicker::userSetCountDownDuration(double seconds) {
  if (!enabled) return;
  setCountDownDuration(seconds);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::string DatePicker::visibleText() const {
  char buf[64];
  if (datePickerMode == DatePickerMode::CountDownTimer) {
    int minutes = static_cast<int>(countDown_ / 60);
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes / 60, minutes % 60);
    return buf;
  }
  std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970(date_)));
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

}  // namespace platform
