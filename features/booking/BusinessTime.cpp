#include "features/booking/BusinessTime.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/CalendarZone.h"

#include "platform/foundation/UserDefaults.h"

namespace zv {

bool BusinessTime::hasZone() { return platform::UserDefaults::standard().hasKey(kZoneKey); }

int BusinessTime::offsetSeconds() {
  return static_cast<int>(std::trunc(platform::UserDefaults::standard().doubleForKey(kZoneKey)));
}

void BusinessTime::setZone(double secondsFromGmt) {
  platform::UserDefaults::standard().setObject(kZoneKey, static_cast<double>(static_cast<float>(secondsFromGmt)));
}

platform::DateParts BusinessTime::breakdown(platform::Date date) {
  return platform::CalendarZone::breakdown(date, offsetSeconds());
}

platform::Date BusinessTime::startOfDay(platform::Date date) {
  return platform::CalendarZone::startOfDay(date, offsetSeconds());
}

std::string BusinessTime::shortTime(long long minutes) {
  char hourMinute[16];
  std::snprintf(hourMinute, sizeof hourMinute, "%02lld:%02lld", minutes / 60, minutes % 60);
  platform::DateFormatter reader;
  reader.setTimeZone("GMT");
  reader.setDateFormat("HH':'mm");
  auto time = reader.dateFromString(hourMinute);
  if (!time) return hourMinute;
  platform::DateFormatter writer;
  writer.setLocale("en_US");
  writer.setTimeZone("GMT");
  writer.setDateFormat("h:mm a");
  return writer.stringFromDate(*time);
}

std::string BusinessTime::format(platform::Date date, const std::string& pattern) {
  platform::DateFormatter writer;
  writer.setLocale("en_US");
  writer.setTimeZoneOffset(offsetSeconds());
  writer.setDateFormat(pattern);
  return writer.stringFromDate(date);
}

}  // namespace zv
