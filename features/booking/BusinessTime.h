// The business's time zone, a fixed offset from GMT kept in user defaults
// "timeZoneFloatValue" (seconds east, read as a float, truncated to whole
// seconds), and the calendar arithmetic the booking screens do in it.
#pragma once
#include <string>

#include "platform/foundation/DateFormatter.h"

namespace zv {

class BusinessTime {
 public:
  BusinessTime() = delete;
  static constexpr const char* kZoneKey = "timeZoneFloatValue";

  static bool hasZone();
  static int offsetSeconds();
  static void setZone(double secondsFromGmt);

  struct Day {
    int year = 0, month = 0, day = 0, weekday = 0;  // weekday 1 = Sunday .. 7 = Saturday
    int hour = 0, minute = 0;
  };
  // The calendar fields of a moment in the business zone.
  static Day breakdown(platform::Date date);
  // Midnight of the moment's day in the business zone.
  static platform::Date startOfDay(platform::Date date);
  // A moment written with pattern in the business zone (en_US).
  static std::string format(platform::Date date, const std::string& pattern);
};

}  // namespace zv
