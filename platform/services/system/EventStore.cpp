/*
 * Keeps the device calendar in one iCalendar file and holds no events in memory between calls.
 * Reading loads and parses the whole file; saving and removing also change the resulting list and
 * write all of it back. The access decision is shared by every store in the process and is checked
 * before the file is touched. Since a save rewrites the file from parsed events, only the
 * properties that parse keeps and serialize writes survive it.
 */
#include "platform/services/system/EventStore.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

// This identifier is not written to the file: parse puts it on each event it returns, and
// saveEvent accepts only this one or an empty one.
constexpr const char* kDefaultCalendarId = "default";
constexpr const char* kDefaultCalendarTitle = "Calendar";

// The mutex guards both fields. The answer matters only while the status is undetermined; once a
// request has settled the status, a changed answer has no effect until the status is undetermined
// again.
struct Access {
  std::mutex mutex;
  AuthorizationStatus status = AuthorizationStatus::NotDetermined;
  bool answer = true;
};
Access& access() {
  static Access a;
  return a;
}

Error calendarError(int code, const std::string& message) { return Error{kCalendarErrorDomain, code, message}; }

// TEXT values escape backslash, semicolon, comma and line breaks (RFC 5545 3.3.11).
std::string escapeText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      // A CR LF pair is one break, so the LF is skipped here; otherwise "a\r\nb" would be read
      // back with two line breaks.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses escapeText, except that CR and CR LF breaks come back as a plain line feed. A backslash
// before any character other than n or N yields that character, and a lone one at the end of the
// text is kept.
std::string unescapeText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      out += (e == 'n' || e == 'N') ? '\n' : e;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Content lines longer than 75 octets continue on lines that start with a
// blank; a UTF-8 sequence is never split.
void appendFolded(std::string& out, const std::string& line) {
  std::size_t start = 0;
  std::size_t limit = 75;
  while (line.size() - start > limit) {
    // The byte at the cut would open the next line. If it is a UTF-8 continuation byte, the cut
    // moves back to the sequence's first byte: for a two-byte letter at offsets 74 and 75, from 75
    // to 74.
    std::size_t cut = start + limit;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    // The leading blank counts towards the 75 octets, leaving 74 for content. A line of 200 ASCII
    // characters is split into 75, 74 and 51.
    limit = 74;
  }
  out.append(line, start, std::string::npos);
  out += "\r\n";
}

std::string utcStamp(double seconds) {
  // Flooring keeps times before 1970 in the right second: -0.5 becomes -1, where a plain cast
  // would give 0. Fractions of a second are lost in the file.
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// The field widths split the run of digits, so "20140101T090000Z" fills all seven fields. A date
// alone fills three, which is enough, and means midnight in the device's zone because no Z
// follows.
std::optional<double> parseStamp(const std::string& v) {
  std::tm tm{};
  int y, mo, d, h = 0, mi = 0, s = 0;
  char tail = 0;
  int n = std::sscanf(v.c_str(), "%4d%2d%2dT%2d%2d%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (n < 3) return std::nullopt;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  if (tail == 'Z') return static_cast<double>(timegm(&tm));
  // A negative value makes mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));  // floating time: the device's zone
}

// Splits the rounded seconds into days, hours, minutes and seconds and leaves out the zero parts:
// -1800 gives "-PT30M", -90000 gives "-P1DT1H" and 172800 gives "P2D". Zero still needs one part,
// so it becomes "PT0S".
std::string durationText(double seconds) {
  long long total = std::llround(seconds);
  std::string out = total < 0 ? "-P" : "P";
  total = std::llabs(total);
  long long days = total / 86400, h = total % 86400 / 3600, m = total % 3600 / 60, s = total % 60;
  if (days) out += std::to_string(days) + "D";
  if (h || m || s || !days) {
    out += "T";
    if (h) out += std::to_string(h) + "H";
    if (m) out += std::to_string(m) + "M";
    if (s || (!h && !m)) out += std::to_string(s) + "S";
  }
  return out;
}

// Adds up number and unit pairs: "-P1DT1H" is -(86400 + 3600) = -90000. Hours, minutes and seconds
// count only after the T, so an M before it is refused rather than taken for minutes. An absolute
// date and time has no leading P and is refused too.
std::optional<double> parseDuration(const std::string& v) {
  std::size_t i = 0;
  double sign = 1;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) sign = v[i++] == '-' ? -1 : 1;
  if (i >= v.size() || v[i++] != 'P') return std::nullopt;
  double total = 0;
  bool inTime = false;
  while (i < v.size()) {
    if (v[i] == 'T') {
      inTime = true;
      ++i;
      continue;
    }
    std::size_t digits = i;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
    // Nine digits are already thirty years of seconds; more would overflow
    // the sum (and the library's conversion throws past a double's range).
    if (digits == i || i >= v.size() || i - digits > 9) return std::nullopt;
    double n = 0;
    for (std::size_t d = digits; d < i; ++d) n = n * 10 + (v[d] - '0');
    switch (v[i++]) {
      case 'W': total += n * 604800; break;
      case 'D': total += n * 86400; break;
      case 'H':
        if (!inTime) return std::nullopt;
        total += n * 3600;
        break;
      case 'M':
        if (!inTime) return std::nullopt;
        total += n * 60;
        break;
      case 'S':
        if (!inTime) return std::nullopt;
        total += n;
        break;
      default: return std::nullopt;
    }
  }
  return sign * total;
}

// Joins two 64-bit random numbers as 32 hex digits, which fit the buffer with their terminator.
// The generator is seeded once, on the first call.
std::string newIdentifier() {
  static std::mt19937_64 rng{std::random_device{}()};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return std::string(buf) + "@zembravaru";
}

}  // namespace

EventStore::EventStore() : file_(AppFolders::root() / "Library" / "Calendars" / "Calendar.ics") {}

// The entity type is ignored: one status covers events and reminders alike.
AuthorizationStatus EventStore::authorizationStatusForEntityType(EntityType) {
  std::lock_guard lock(access().mutex);
  return access().status;
}

void EventStore::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard lock(access().mutex);
  access().status = status;
}

void EventStore::setAccessAnswer(bool grant) {
  std::lock_guard lock(access().mutex);
  access().answer = grant;
}

void EventStore::resetAccess() {
  std::lock_guard lock(access().mutex);
  access().status = AuthorizationStatus::NotDetermined;
  access().answer = true;
}

void EventStore::requestAccessToEntityType(EntityType,
                                           std::function<void(bool granted, std::optional<Error>)> completion) {
  bool granted;
  {
    // The lock covers only the decision. Posting happens after it is released, and the completion
    // runs later from the main loop, so it may call back into the access functions without
    // deadlock.
    std::lock_guard lock(access().mutex);
    if (access().status == AuthorizationStatus::NotDetermined) {
      access().status = access().answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    granted = access().status == AuthorizationStatus::Authorized;
  }
  RunLoop::main().post([completion = std::move(completion), granted] {
    // Calling an empty std::function would throw, so a request without a completion only settles
    // the status.
    if (!completion) return;
    if (granted)
      completion(true, std::nullopt);
    else
      completion(false, calendarError(kCalendarErrorAccessDenied, "access to the calendar was denied"));
  });
}

CalendarInfo EventStore::defaultCalendarForNewEvents() const { return {kDefaultCalendarId, kDefaultCalendarTitle}; }

std::optional<Error> EventStore::checkAccess() const {
  AuthorizationStatus s = authorizationStatusForEntityType(EntityType::Event);
  // The calendar asks for no permission until someone has refused it.
  if (s == AuthorizationStatus::Denied || s == AuthorizationStatus::Restricted) {
    return calendarError(kCalendarErrorAccessDenied, "access to the calendar was denied");
  }
  return std::nullopt;
}

// A missing file is an empty calendar, not an error, which lets the first save create it. Reading
// and parsing failures share the write-failed code, so only the message tells them apart. The list
// is left empty on either.
std::optional<Error> EventStore::load(std::vector<CalendarEvent>& events) const {
  events.clear();
  if (!files::exists(file_)) return std::nullopt;
  auto bytes = files::read(file_);
  if (!bytes) return calendarError(kCalendarErrorWriteFailed, "cannot read " + file_.string());
  auto parsed = parse(*bytes);
  if (!parsed) return calendarError(kCalendarErrorWriteFailed, file_.string() + " is not an iCalendar file");
  events = std::move(*parsed);
  return std::nullopt;
}

// Replaces the whole file in one step. All events get the same DTSTAMP, the moment of this write
// by the main loop's clock.
std::optional<Error> EventStore::store(const std::vector<CalendarEvent>& events) {
  if (!files::writeAtomically(file_, serialize(events, secondsSince1970(RunLoop::main().now())))) {
    return calendarError(kCalendarErrorWriteFailed, "cannot write " + file_.string());
  }
  return std::nullopt;
}

// Every check comes before the file is read, so a refused event leaves the calendar as it was. An
// event may end at the moment it starts. The span is ignored.
std::optional<Error> EventStore::saveEvent(CalendarEvent& event, EventSpan) {
  auto fail = [&](Error e) {
    logWarning("EventStore: event not saved: " + e.message);
    return std::optional<Error>(std::move(e));
  };
  if (auto err = checkAccess()) return fail(*err);
  if (!event.startDate) return fail(calendarError(kCalendarErrorNoStartDate, "the event has no start date"));
  if (!event.endDate) return fail(calendarError(kCalendarErrorNoEndDate, "the event has no end date"));
  if (*event.endDate < *event.startDate) {
    return fail(calendarError(kCalendarErrorDatesInverted, "the event ends before it starts"));
  }
  if (!event.calendarIdentifier.empty() && event.calendarIdentifier != kDefaultCalendarId) {
    return fail(calendarError(kCalendarErrorUnknownCalendar, "no calendar \"" + event.calendarIdentifier + "\""));
  }
  std::vector<CalendarEvent> events;
  if (auto err = load(events)) {
    // An unreadable calendar is set aside, not overwritten, so nothing in it is lost.
    fs::path aside = file_;
    aside += ".corrupt-" + std::to_string(static_cast<long long>(secondsSince1970(RunLoop::main().now())));
    // If the damaged file cannot be moved, the save fails with the load error, because carrying on
    // would overwrite it.
    if (!files::move(file_, aside)) return fail(*err);
    logError("EventStore: " + err->message + "; moved to " + aside.string());
    events.clear();
  }
  // Work goes on in a copy, and the caller's event receives its identifiers only after the write
  // has succeeded. A failed save therefore never leaves a new event with an identifier that is not
  // in the file.
  CalendarEvent saved = event;
  if (saved.eventIdentifier.empty()) saved.eventIdentifier = newIdentifier();
  saved.calendarIdentifier = kDefaultCalendarId;
  auto same = std::find_if(events.begin(), events.end(),
                           [&](const CalendarEvent& e) { return e.eventIdentifier == saved.eventIdentifier; });
  if (same != events.end())
    *same = saved;
  else
    events.push_back(saved);
  if (auto err = store(events)) return fail(*err);
  event.eventIdentifier = saved.eventIdentifier;
  event.calendarIdentifier = saved.calendarIdentifier;
  return std::nullopt;
}

// Matches on the identifier alone; the other fields may differ from what is stored. Unlike
// saveEvent, it reports an unreadable file and leaves it in place. When nothing matches, nothing
// is written.
std::optional<Error> EventStore::removeEvent(const CalendarEvent& event, EventSpan) {
  if (auto err = checkAccess()) return err;
  std::vector<CalendarEvent> events;
  if (auto err = load(events)) return err;
  auto removed =
      std::erase_if(events, [&](const CalendarEvent& e) { return e.eventIdentifier == event.eventIdentifier; });
  if (removed == 0) return calendarError(kCalendarErrorEventNotFound, "no such event");
  return store(events);
}

std::vector<CalendarEvent> EventStore::events() const {
  std::vector<CalendarEvent> events;
  if (checkAccess()) return {};
  if (auto err = load(events)) {
    logWarning("EventStore: " + err->message);
    return {};
  }
  // The stable sort keeps file order among events with the same start. An event read without a
  // start date is ordered by a default Date.
  std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
    return a.startDate.value_or(Date{}) < b.startDate.value_or(Date{});
  });
  return events;
}

std::vector<CalendarEvent> EventStore::eventsBetween(Date start, Date end) const {
  std::vector<CalendarEvent> out;
  for (auto& e : events()) {
    // Touching is not overlapping: an event from 18:30 to 19:30 is left out of a range that begins
    // at 19:30. A zero-length event exactly at the range's start is left out as well.
    if (e.startDate && e.endDate && *e.startDate < end && start < *e.endDate) out.push_back(std::move(e));
  }
  return out;
}

// Goes through events(), so each call reads the file again, and no access or an unreadable file
// looks the same as an unknown identifier.
std::optional<CalendarEvent> EventStore::eventWithIdentifier(const std::string& id) const {
  for (auto& e : events()) {
    if (e.eventIdentifier == id) return std::move(e);
  }
  return std::nullopt;
}

// Times are written in UTC, so the file does not depend on the device's zone. Missing dates, an
// empty location and empty notes are left out, while the summary is written even when empty.
std::string EventStore::serialize(const std::vector<CalendarEvent>& events, double stamp) {
  std::string out;
  appendFolded(out, "BEGIN:VCALENDAR");
  appendFolded(out, "VERSION:2.0");
  appendFolded(out, "PRODID:-//ZembraVaru//Device Calendar//EN");
  appendFolded(out, "CALSCALE:GREGORIAN");
  std::string name = "X-WR-CALNAME:";
  name += kDefaultCalendarTitle;
  appendFolded(out, name);
  for (const auto& e : events) {
    appendFolded(out, "BEGIN:VEVENT");
    appendFolded(out, "UID:" + e.eventIdentifier);
    appendFolded(out, "DTSTAMP:" + utcStamp(stamp));
    if (e.startDate) appendFolded(out, "DTSTART:" + utcStamp(e.startDate->secondsSince1970));
    if (e.endDate) appendFolded(out, "DTEND:" + utcStamp(e.endDate->secondsSince1970));
    appendFolded(out, "SUMMARY:" + escapeText(e.title));
    if (!e.location.empty()) appendFolded(out, "LOCATION:" + escapeText(e.location));
    if (!e.notes.empty()) appendFolded(out, "DESCRIPTION:" + escapeText(e.notes));
    for (const auto& alarm : e.alarms) {
      appendFolded(out, "BEGIN:VALARM");
      appendFolded(out, "ACTION:DISPLAY");
      appendFolded(out, "DESCRIPTION:" + escapeText(e.title.empty() ? std::string("Reminder") : e.title));
      appendFolded(out, "TRIGGER:" + durationText(alarm.relativeOffset));
      appendFolded(out, "END:VALARM");
    }
    appendFolded(out, "END:VEVENT");
  }
  appendFolded(out, "END:VCALENDAR");
  return out;
}

// Works in two passes: first joins folded lines, then walks them with the open event and open
// alarm as its state. Properties it does not know are skipped, and an event that never reaches its
// END is not returned.
std::optional<std::vector<CalendarEvent>> EventStore::parse(const std::string& text) {
  // Unfold: a line break followed by a blank or tab continues the line.
  std::vector<std::string> lines;
  std::string current;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t eol = text.find('\n', i);
    std::string line = text.substr(i, eol == std::string::npos ? std::string::npos : eol - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      current += line.substr(1);
    } else {
      // A line is kept back until the next one shows that it is complete, as a continuation may
      // still follow. Blank lines disappear here.
      if (!current.empty()) lines.push_back(current);
      current = line;
    }
    if (eol == std::string::npos) break;
    i = eol + 1;
  }
  if (!current.empty()) lines.push_back(current);
  if (lines.empty() || lines.front() != "BEGIN:VCALENDAR") return std::nullopt;

  std::vector<CalendarEvent> events;
  std::optional<CalendarEvent> event;
  bool inAlarm = false;
  EventAlarm alarm;
  bool alarmHasTrigger = false;
  for (const auto& line : lines) {
    // The first colon ends the name and its parameters, and the parameters are then dropped:
    // "TRIGGER;RELATED=START:-P1DT1H" gives the name TRIGGER and the value "-P1DT1H".
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string head = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    std::string name = head.substr(0, head.find(';'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name == "BEGIN" && value == "VEVENT") {
      event = CalendarEvent{};
    } else if (name == "END" && value == "VEVENT") {
      if (event) events.push_back(std::move(*event));
      event.reset();
    } else if (!event) {
      continue;
    } else if (name == "BEGIN" && value == "VALARM") {
      inAlarm = true;
      alarm = EventAlarm{};
      alarmHasTrigger = false;
    } else if (name == "END" && value == "VALARM") {
      // An alarm whose trigger was absent or could not be read is dropped, and the rest of the
      // event is kept.
      if (alarmHasTrigger) event->alarms.push_back(alarm);
      inAlarm = false;
    } else if (inAlarm) {
      // While an alarm is open only its trigger is read; otherwise its DESCRIPTION would replace
      // the event's notes.
      if (name == "TRIGGER") {
        if (auto d = parseDuration(value)) {
          alarm.relativeOffset = *d;
          alarmHasTrigger = true;
        }
      }
    } else if (name == "UID") {
      event->eventIdentifier = value;
    } else if (name == "DTSTART" || name == "DTEND") {
      // An unreadable stamp leaves that date unset, and the event is still returned.
      if (auto s = parseStamp(value)) (name == "DTSTART" ? event->startDate : event->endDate) = Date{*s};
    } else if (name == "SUMMARY") {
      event->title = unescapeText(value);
    } else if (name == "LOCATION") {
      event->location = unescapeText(value);
    } else if (name == "DESCRIPTION") {
      event->notes = unescapeText(value);
    }
  }
  for (auto& e : events) e.calendarIdentifier = kDefaultCalendarId;
  return events;
}

}  // namespace platform
