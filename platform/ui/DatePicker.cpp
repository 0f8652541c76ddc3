/*
 * Holds a date and a separate count-down length, and turns wheel spins into changes of one or the
 * other. A spin is worked out as new field values, then goes through the user setters, which do
 * nothing when disabled, apply the limits and send ValueChanged. The plain setters store without
 * an event, and the text is built from the stored value by mode.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

DatePicker::DatePicker() : DatePicker(Rect(0, 0, 320, 216)) {}

DatePicker::DatePicker(Rect frame) : Control(frame), date_(RunLoop::main().now()) {}

void DatePicker::setDate(TimePoint d, bool) {
  if (minimumDate && d < *minimumDate) d = *minimumDate;
  // The maximum is applied last, so it wins if the two limits cross.
  if (maximumDate && d > *maximumDate) d = *maximumDate;
  date_ = d;
}

void DatePicker::userSetDate(TimePoint d) {
  if (!enabled) return;
  setDate(d);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::setCountDownDuration(double seconds) {
  // The ceiling is 86340 seconds, or 23:59. Part minutes are dropped: 125 seconds becomes 120.
  double minutes = std::floor(std::clamp(seconds, 0.0, 86400.0 - 60) / 60);
  countDown_ = minutes * 60;
}

void DatePicker::userSetCountDownDuration(double seconds) {
  if (!enabled) return;
  setCountDownDuration(seconds);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::userSpin(double x, int rows) {
  if (!enabled || rows == 0) return;
  double width = bounds().width();
  // Stopping at 0.999 keeps a touch on or past the right edge in the last wheel; a picker without
  // width uses the first.
  double at = width > 0 ? std::clamp(x / width, 0.0, 0.999) : 0;
  const int step = std::max(1, minuteInterval);
  // The second % 60 brings negative remainders back into range: minute 2 turned by -1 row of 5
  // gives -3, then 57.
  auto wrapMinutes = [&](int minutes) { return ((minutes + rows * step) % 60 + 60) % 60; };
  if (datePickerMode == DatePickerMode::CountDownTimer) {
    int total = static_cast<int>(countDown_ / 60);
    int hours = total / 60, minutes = total % 60;
    // Count-down hours stop at 0 and 23, whereas the hours of a date wrap.
    if (at < 0.5) hours = std::clamp(hours + rows, 0, 23);
    else minutes = wrapMinutes(minutes);
    userSetCountDownDuration((hours * 60 + minutes) * 60.0);
    return;
  }
  std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970(date_)));
  std::tm tm{};
  gmtime_r(&t, &tm);
  switch (datePickerMode) {
    case DatePickerMode::Time:
      if (at < 0.5) tm.tm_hour = ((tm.tm_hour + rows) % 24 + 24) % 24;
      else tm.tm_min = wrapMinutes(tm.tm_min);
      break;
    case DatePickerMode::Date:
      // Fields may leave their range here, since timegm normalises them: January 31 plus one month
      // becomes March 3, or March 2 in a leap year.
      if (at < 1.0 / 3) tm.tm_mon += rows;
      else if (at < 2.0 / 3) tm.tm_mday += rows;
      else tm.tm_year += rows;
      break;
    default:
      if (at < 0.5) tm.tm_mday += rows;
      else if (at < 0.75) tm.tm_hour = ((tm.tm_hour + rows) % 24 + 24) % 24;
      else tm.tm_min = wrapMinutes(tm.tm_min);
      break;
  }
  std::time_t spun = timegm(&tm);
  // Adding the difference, rather than storing spun, keeps the fraction of a second that floor
  // removed from t.
  userSetDate(date_ + Duration(static_cast<double>(spun - t)));
}

std::string DatePicker::visibleText() const {
  char buf[64];
  if (datePickerMode == DatePickerMode::CountDownTimer) {
    int minutes = static_cast<int>(countDown_ / 60);
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes / 60, minutes % 60);
    return buf;
  }
  // The wheels show the date as the device's region writes it, in its time zone.
  const std::string region = DateFormatter::regionLocale();
  std::string pattern;
  switch (datePickerMode) {
    case DatePickerMode::Time:
      pattern = DateFormatter::shortTimePattern(region);
      break;
    case DatePickerMode::Date:
      pattern = DateFormatter::mediumDatePattern(region);
      break;
    default:
      pattern = DateFormatter::mediumDatePattern(region) + " " + DateFormatter::shortTimePattern(region);
      break;
  }
  DateFormatter formatter;
  formatter.setLocale(region);
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(Date{secondsSince1970(date_)});
}

}  // namespace platform
