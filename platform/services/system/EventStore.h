// The device calendar: one default calendar kept as an iCalendar file
// (RFC 5545) under the data root. Screens add events with alarms and read
// them back; access can be denied by a test or the runner.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/system/Authorization.h"
#include "platform/services/system/CalendarEvent.h"

namespace platform {

inline const char* const kCalendarErrorDomain = "Calendar";
enum CalendarErrorCode {
  kCalendarErrorAccessDenied = 1,
  kCalendarErrorNoStartDate = 2,
  kCalendarErrorNoEndDate = 3,
  kCalendarErrorDatesInverted = 4,
  kCalendarErrorUnknownCalendar = 5,
  kCalendarErrorWriteFailed = 6,
  kCalendarErrorEventNotFound = 7,
};

enum class EntityType { Event, Reminder };
enum class EventSpan { ThisEvent, FutureEvents };

struct CalendarInfo {
  std::string calendarIdentifier;
  std::string title;
};

class EventStore {
 public:
  // <data root>/Library/Calendars/Calendar.ics
  EventStore();
  explicit EventStore(std::filesystem::path file) : file_(std::move(file)) {}

  static AuthorizationStatus authorizationStatusForEntityType(EntityType type);
  static void setAuthorizationStatus(AuthorizationStatus status);
  // What a user asked for access answers (true unless a test or the runner says otherwise).
  static void setAccessAnswer(bool grant);
  static void resetAccess();
  // Asks once: an undetermined status takes the user's answer; a decided one
  // is reported as it stands. The completion runs on the main loop.
  void requestAccessToEntityType(EntityType type, std::function<void(bool granted, std::optional<Error>)> completion);

  CalendarInfo defaultCalendarForNewEvents() const;

  // Checks and writes the event (giving it an identifier the first time);
  // an event with the same identifier is replaced.
  std::optional<Error> saveEvent(CalendarEvent& event, EventSpan span = EventSpan::ThisEvent);
  std::optional<Error> removeEvent(const CalendarEvent& event, EventSpan span = EventSpan::ThisEvent);
  // Every stored event, in start order; empty without access.
  std::vector<CalendarEvent> events() const;
  // Events overlapping [start, end).
  std::vector<CalendarEvent> eventsBetween(Date start, Date end) const;
  std::optional<CalendarEvent> eventWithIdentifier(const std::string& id) const;

  const std::filesystem::path& file() const { return file_; }

  // The calendar as iCalendar text, and back (tolerant of folding and escapes).
  static std::string serialize(const std::vector<CalendarEvent>& events, double stampSecondsSince1970);
  static std::optional<std::vector<CalendarEvent>> parse(const std::string& text);

 private:
  std::optional<Error> checkAccess() const;
  std::optional<Error> load(std::vector<CalendarEvent>& events) const;
  std::optional<Error> store(const std::vector<CalendarEvent>& events);
  std::filesystem::path file_;
};

}  // namespace platform
