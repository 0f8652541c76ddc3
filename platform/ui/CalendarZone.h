// Gregorian calendar arithmetic in a fixed-offset time zone (seconds east
// of GMT), which the day picker and the month view work in. The zone they
// use comes from a hook the application sets (calendarZoneOffset), read
// afresh at every call; without one it is GMT.
#pragma once
#include <functional>

#include "platform/foundation/DateFormatter.h"

namespace platform {

struct DateParts {
  int year = 0, month = 0, day = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday
  int hour = 0, minute = 0, second = 0;
  bool operator==(const DateParts&) const = default;
};

class CalendarZone {
 public:
  CalendarZone() = delete;
  // The parts of a moment in the zone offsetSeconds east of GMT.
  static DateParts breakdown(Date date, int offsetSeconds);
  // Midnight of year-month-day in that zone (month and day may run over).
  static Date dateFromParts(int year, int month, int day, int offsetSeconds);
  static Date startOfDay(Date date, int offsetSeconds);
  // The device's own zone's offset at a moment.
  static int deviceOffsetSeconds(Date date);

  // The zone of the calendar views: seconds east of GMT.
  static void setCalendarZoneOffset(std::function<int()> offset);
  static int calendarZoneOffset();
};

}  // namespace platform
