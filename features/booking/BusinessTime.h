// The business's time zone, a fixed offset from GMT kept in user defaults
// "timeZoneFloatValue" (seconds east, read as a float, truncated to whole
// seconds), and the calendar arithmetic the booking screens do in it.
#pragma once
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/CalendarZone.h"

namespace zv {

class BusinessTime {
 public:
  BusinessTime() = delete;
  static constexpr const char* kZoneKey = "timeZoneFloatValue";

  static bool hasZone();
  static int offsetSeconds();
  static void setZone(double secondsFromGmt);

  // The calendar fields of a moment in the business zone.
  static platform::DateParts breakdown(platform::Date date);
  // Midnight of the moment's day in the business zone.
  static platform::Date startOfDay(platform::Date date);
  // Minutes after midnight (a number or its text) in the short time style: 570 is "9:30 AM".
  // In the given locale's short time style (the device's region when empty);
  // any narrow or no-break space is written as a plain one.
  static std::string shortTime(long long minutes, const std::string& localeId = "");
  // The device's region ("en_US", "fr_FR").
  static std::string deviceLocale();
  // A moment written with pattern in the business zone, in the fixed form the server reads.
  static std::string format(platform::Date date, const std::string& pattern);
};

}  // namespace zv
