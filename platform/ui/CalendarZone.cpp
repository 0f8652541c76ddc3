/*
 * Converts between seconds since 1970 and calendar parts by integer arithmetic on day numbers,
 * with the zone given as a plain offset. breakdown adds the offset before splitting and
 * dateFromParts subtracts it after joining, so a round trip such as startOfDay needs the same
 * offset on both sides. The zone hook is a single function shared by the whole process.
 */
#include "platform/ui/CalendarZone.h"

#include <cmath>
#include <ctime>

namespace platform {

namespace {

long long civilDaysFrom(long long year, int month, int day) {
  // January and February count with the previous year, which puts the leap day at the year's end.
  // 1970-01-01 becomes day 306 of the year from March 1969 and yields 0.
  year -= month <= 2;
  long long era = (year >= 0 ? year : year - 399) / 400;
  long long yoe = year - era * 400;
  long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::function<int()>& calendarZoneHook() {
  static std::function<int()> hook;
  return hook;
}

}  // namespace

DateParts CalendarZone::breakdown(Date date, int offsetSeconds) {
  long long shifted = static_cast<long long>(std::floor(date.secondsSince1970)) + offsetSeconds;
  // Rounds down, where plain division would round toward zero. A shifted value of -1 gives day -1
  // and second 86399, so 23:59:59 on 1969-12-31.
  long long days = shifted >= 0 ? shifted / 86400 : -((-shifted + 86399) / 86400);
  long long seconds = shifted - days * 86400;
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  DateParts p;
  p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2 ? 1 : 0));
  p.weekday = static_cast<int>(((days % 7) + 11) % 7) + 1;  // 1970-01-01 was a Thursday
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds % 3600 / 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

Date CalendarZone::dateFromParts(int year, int month, int day, int offsetSeconds) {
  // Months past 12 or below 1 roll into the next or previous year.
  long long y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
  // Month 13 becomes 1 and month 0 becomes 12, matching the year step above.
  int m = ((month - 1) % 12 + 12) % 12 + 1;
  // Days are added to the first of the month, so day 0 is the last day of the month before.
  long long days = civilDaysFrom(y, m, 1) + (day - 1);
  return Date{static_cast<double>(days * 86400 - offsetSeconds)};
}

Date CalendarZone::startOfDay(Date date, int offsetSeconds) {
  DateParts p = breakdown(date, offsetSeconds);
  return dateFromParts(p.year, p.month, p.day, offsetSeconds);
}

int CalendarZone::deviceOffsetSeconds(Date date) {
  std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

void CalendarZone::setCalendarZoneOffset(std::function<int()> offset) { calendarZoneHook() = std::move(offset); }

int CalendarZone::calendarZoneOffset() { return calendarZoneHook() ? calendarZoneHook()() : 0; }

}  // namespace platform
