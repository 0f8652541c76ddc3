#include "features/booking/BusinessTime.h"

#include <cmath>

#include "platform/foundation/UserDefaults.h"

namespace zv {

bool BusinessTime::hasZone() { return platform::UserDefaults::standard().hasKey(kZoneKey); }

int BusinessTime::offsetSeconds() {
  return static_cast<int>(std::trunc(platform::UserDefaults::standard().doubleForKey(kZoneKey)));
}

void BusinessTime::setZone(double secondsFromGmt) {
  platform::UserDefaults::standard().setObject(kZoneKey, static_cast<double>(static_cast<float>(secondsFromGmt)));
}

BusinessTime::Day BusinessTime::breakdown(platform::Date date) {
  // A fixed offset: the zone's wall clock is GMT moved by the offset.
  double shifted = std::floor(date.secondsSince1970) + offsetSeconds();
  long long days = static_cast<long long>(std::floor(shifted / 86400.0));
  long long seconds = static_cast<long long>(shifted) - days * 86400;
  // Civil date from days since 1970-01-01.
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  Day d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  d.weekday = static_cast<int>(((days % 7) + 11) % 7) + 1;  // 1970-01-01 was a Thursday
  d.hour = static_cast<int>(seconds / 3600);
  d.minute = static_cast<int>(seconds % 3600 / 60);
  return d;
}

platform::Date BusinessTime::startOfDay(platform::Date date) {
  double shifted = std::floor(date.secondsSince1970) + offsetSeconds();
  double midnight = std::floor(shifted / 86400.0) * 86400.0;
  return platform::Date{midnight - offsetSeconds()};
}

std::string BusinessTime::format(platform::Date date, const std::string& pattern) {
  platform::DateFormatter writer;
  writer.setLocale("en_US");
  writer.setTimeZoneOffset(offsetSeconds());
  writer.setDateFormat(pattern);
  return writer.stringFromDate(date);
}

}  // namespace zv
