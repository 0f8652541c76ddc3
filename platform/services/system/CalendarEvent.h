// An entry of the device calendar as screens fill it in before handing it to
// the EventStore: title, times, place, notes and alarms.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DateFormatter.h"

namespace platform {

struct EventAlarm {
  double relativeOffset = 0;  // seconds from the start; negative is before it
  bool operator==(const EventAlarm&) const = default;
};

struct CalendarEvent {
  std::string eventIdentifier;     // given by the store when saved
  std::string calendarIdentifier;  // empty: the default calendar
  std::string title;
  std::optional<Date> startDate;
  std::optional<Date> endDate;
  std::string location;
  std::string notes;
  std::vector<EventAlarm> alarms;

  void addAlarm(EventAlarm alarm) { alarms.push_back(alarm); }
  bool operator==(const CalendarEvent&) const = default;
};

}  // namespace platform
