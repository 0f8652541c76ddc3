/*
 * Keeps the business's offset in user defaults and does the date work from it. Every
 * zone-dependent method reads the offset again through offsetSeconds, so a new setZone takes
 * effect at the next call. shortTime stands apart: its minutes are already local, so no offset is
 * applied.
 */
#include "features/booking/BusinessTime.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/CalendarZone.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {

// Looks for the key rather than a value, since GMT itself is stored as 0.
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

std::string BusinessTime::deviceLocale() {
  return platform::DateFormatter::regionLocale();
}

std::string BusinessTime::shortTime(long long minutes, const std::string& localeId) {
  char hourMinute[48];  // room for any two long longs
  std::snprintf(hourMinute, sizeof hourMinute, "%02lld:%02lld", minutes / 60, minutes % 60);
  platform::DateFormatter reader;
  // Reader and writer both use GMT, so 570 becomes "09:30" and is written as the same clock time.
  reader.setTimeZone("GMT");
  reader.setDateFormat("HH':'mm");
  auto time = reader.dateFromString(hourMinute);
  if (!time) return hourMinute;
  platform::DateFormatter writer;
  std::string locale = localeId.empty() ? deviceLocale() : localeId;
  writer.setLocale(locale);
  writer.setTimeZone("GMT");
  writer.setDateFormat(platform::DateFormatter::shortTimePattern(locale));
  std::string text = writer.stringFromDate(*time);
  // Replaces the character's whole UTF-8 length, three bytes or two, with one space.
  for (const char* space : {"\u202f", "\u00a0"})
    for (auto at = text.find(space); at != std::string::npos; at = text.find(space))
      text.replace(at, std::string(space).size(), " ");
  return text;
}

std::string BusinessTime::format(platform::Date date, const std::string& pattern) {
  platform::DateFormatter writer;
  // A fixed locale keeps the device's region out of what the server reads.
  writer.setLocale("en_US_POSIX");
  writer.setTimeZoneOffset(offsetSeconds());
  writer.setDateFormat(pattern);
  return writer.stringFromDate(date);
}

}  // namespace zv
