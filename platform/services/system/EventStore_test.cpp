/*
 * Exercises the calendar through real files in the default location, plus parse on hand-written
 * text. One sample event carries the awkward characters and lengths, and most of the saving tests
 * start from it. The counts and the missing-file checks hold only if each test begins with no
 * calendar file and access undecided.
 */
#include "platform/services/system/EventStore.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

// 2013-12-24 18:30:00 UTC
constexpr double kChristmasEve = 1387909800;

CalendarEvent party() {
  CalendarEvent e;
  e.title = "Party, drinks; food\nand more \\ backslash";
  e.startDate = Date{kChristmasEve};
  e.endDate = Date{kChristmasEve + 3600};
  e.location = "12 Main St, Springfield, IL 62701";
  // With "DESCRIPTION:" in front, the fourth two-byte letter takes offsets 74 and 75, right across
  // the 75-octet limit. The fold must move back one byte, so the first line has 74 octets.
  e.notes = "Long notes with accents: " + std::string(30, 'a') + " \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" +
            std::string(50, 'b') + " \xE2\x98\xBA\xE2\x98\xBA\xE2\x98\xBA end";
  // Offsets are seconds from the start, negative for earlier: half an hour and two hours before.
  e.addAlarm({-1800});
  e.addAlarm({-7200});
  return e;
}

TEST(EventStore, AddedEventReadsBackWithItsAlarms) {
  CalendarEvent e = party();
  EventStore store;
  e.calendarIdentifier = store.defaultCalendarForNewEvents().calendarIdentifier;
  ASSERT_FALSE(store.saveEvent(e));
  EXPECT_FALSE(e.eventIdentifier.empty());

  // A second store object reads the event, so it must have come from the file. Full equality works
  // because saveEvent wrote the new identifier back into e.
  auto all = EventStore().events();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], e);
}

TEST(EventStore, FileIsFoldedEscapedICalendar) {
  CalendarEvent e = party();
  EventStore store;
  ASSERT_FALSE(store.saveEvent(e));
  auto text = files::read(store.file());
  ASSERT_TRUE(text);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text->rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
  EXPECT_NE(text->find("\r\nDTSTART:20131224T183000Z\r\n"), std::string::npos);
  EXPECT_NE(text->find("\r\nDTEND:20131224T193000Z\r\n"), std::string::npos);
  // Each doubled backslash in this literal is one in the file: the comma and semicolon gain a
  // backslash, the line break becomes a backslash and n, and the backslash itself is doubled.
  EXPECT_NE(text->find("SUMMARY:Party\\, drinks\\; food\\nand more \\\\ backslash\r\n"), std::string::npos);
  EXPECT_NE(text->find("\r\nTRIGGER:-PT30M\r\n"), std::string::npos);
  EXPECT_NE(text->find("\r\nTRIGGER:-PT2H\r\n"), std::string::npos);
  EXPECT_NE(text->find("\r\nDTSTAMP:"), std::string::npos);
  EXPECT_NE(text->find("\r\n "), std::string::npos);  // the notes were folded
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
    std::string line = text->substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    // The line was cut at CR LF, so a line feed found inside it would be a bare one.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A fold never cuts a UTF-8 sequence: no line starts with a continuation byte.
    if (line.size() > 1 && line[0] == ' ') {
      // The fold's blank is at index 0, so the first byte of content is at index 1.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80);
    }
    start = end + 2;
  }
  EXPECT_NE(text->find("END:VCALENDAR\r\n"), std::string::npos);
}

// Covers input that serialize does not write: bare line feeds, a tab as the fold mark, an
// upper-case N escape and a parameter on the trigger. The tab is removed without leaving a space,
// hence "linetwo", and one day and one hour before is -(86400 + 3600) = -90000.
TEST(EventStore, ParsesFoldingWithTabsAndLowerCaseEscapes) {
  std::string text =
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x1\nDTSTART:20140101T090000Z\nDTEND:20140101T093000Z\n"
      "SUMMARY:Line one\\Nline\n\ttwo\\, ok\nBEGIN:VALARM\nTRIGGER;RELATED=START:-P1DT1H\nEND:VALARM\n"
      "END:VEVENT\nEND:VCALENDAR\n";
  auto events = EventStore::parse(text);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ((*events)[0].title, "Line one\nlinetwo, ok");
  ASSERT_EQ((*events)[0].alarms.size(), 1u);
  EXPECT_EQ((*events)[0].alarms[0].relativeOffset, -90000);
  EXPECT_FALSE(EventStore::parse("not a calendar"));
}

// A calendar file is outside input: a trigger past any sane length is
// dropped, not thrown out of the number conversion.
TEST(EventStore, AbsurdAlarmOffsetsAreDropped) {
  std::string text =
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x2\nDTSTART:20140101T090000Z\nDTEND:20140101T093000Z\nSUMMARY:Far\n"
      "BEGIN:VALARM\nTRIGGER:-P" + std::string(400, '9') + "D\nEND:VALARM\n"
      "BEGIN:VALARM\nTRIGGER:-PT15M\nEND:VALARM\nEND:VEVENT\nEND:VCALENDAR\n";
  // The 400-digit trigger fails the nine-digit limit, so its alarm is dropped, while the event and
  // its second alarm, 15 * 60 = 900 seconds before, remain.
  auto events = EventStore::parse(text);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 1u);
  ASSERT_EQ((*events)[0].alarms.size(), 1u);
  EXPECT_EQ((*events)[0].alarms[0].relativeOffset, -900);
}

// Each case breaks one rule, the last by a single second. The file must not even exist afterwards,
// since the checks come before any reading or writing.
TEST(EventStore, RefusesIncompleteOrInvertedEvents) {
  struct Case {
    std::optional<Date> start, end;
    int code;
  } cases[] = {
      {std::nullopt, Date{kChristmasEve}, kCalendarErrorNoStartDate},
      {Date{kChristmasEve}, std::nullopt, kCalendarErrorNoEndDate},
      {Date{kChristmasEve}, Date{kChristmasEve - 1}, kCalendarErrorDatesInverted},
  };
  EventStore store;
  for (const auto& c : cases) {
    CalendarEvent e;
    e.title = "x";
    e.startDate = c.start;
    e.endDate = c.end;
    auto err = store.saveEvent(e);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, c.code);
  }
  EXPECT_TRUE(store.events().empty());
  EXPECT_FALSE(files::exists(store.file()));
}

TEST(EventStore, DeniedStoreReportsAnErrorAndWritesNothing) {
  EventStore::setAccessAnswer(false);
  EventStore store;
  std::vector<std::pair<bool, bool>> answers;  // granted, has error
  // The first request turns the refusal into a stored status; the second only reports that status.
  // Both must end in false with an error.
  for (int i = 0; i < 2; ++i) {
    store.requestAccessToEntityType(EntityType::Event, [&](bool granted, std::optional<Error> e) {
      answers.push_back({granted, !!e});
    });
  }
  EXPECT_TRUE(answers.empty());  // answered on the main loop
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
  EXPECT_EQ(EventStore::authorizationStatusForEntityType(EntityType::Event), AuthorizationStatus::Denied);

  CalendarEvent e = party();
  auto err = store.saveEvent(e);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->domain, kCalendarErrorDomain);
  EXPECT_EQ(err->code, kCalendarErrorAccessDenied);
  EXPECT_FALSE(files::exists(store.file()));
}

TEST(EventStore, GrantedAccessAndUndeterminedStoreBothSave) {
  EventStore store;
  CalendarEvent first = party();
  ASSERT_FALSE(store.saveEvent(first));  // nobody was asked yet
  bool granted = false;
  store.requestAccessToEntityType(EntityType::Event, [&](bool g, std::optional<Error>) { granted = g; });
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(granted);
  CalendarEvent second = party();
  // Both events have the same content, but each save of an event without an identifier gives it a
  // new one, so two are stored.
  ASSERT_FALSE(store.saveEvent(second));
  EXPECT_EQ(store.events().size(), 2u);
}

TEST(EventStore, SavingAgainReplacesAndRemoveDeletes) {
  EventStore store;
  CalendarEvent a = party(), b = party();
  // Exactly one day later and an hour long, so the 200-second window around the first start below
  // finds only a.
  b.startDate = Date{kChristmasEve + 86400};
  b.endDate = Date{kChristmasEve + 90000};
  ASSERT_FALSE(store.saveEvent(a));
  ASSERT_FALSE(store.saveEvent(b));
  a.title = "Renamed";
  // The first save put an identifier into a, so this one replaces the stored event and the count
  // stays at two.
  ASSERT_FALSE(store.saveEvent(a));
  ASSERT_EQ(store.events().size(), 2u);
  EXPECT_EQ(store.eventWithIdentifier(a.eventIdentifier)->title, "Renamed");
  auto dayOne = store.eventsBetween(Date{kChristmasEve - 100}, Date{kChristmasEve + 100});
  ASSERT_EQ(dayOne.size(), 1u);
  EXPECT_EQ(dayOne[0].eventIdentifier, a.eventIdentifier);

  ASSERT_FALSE(store.removeEvent(a));
  // The event is already gone, so a second removal is an error rather than a silent success.
  EXPECT_EQ(store.removeEvent(a)->code, kCalendarErrorEventNotFound);
  ASSERT_EQ(store.events().size(), 1u);
  EXPECT_EQ(store.events()[0].eventIdentifier, b.eventIdentifier);
}

TEST(EventStore, UnreadableCalendarIsSetAsideOnSave) {
  EventStore store;
  // The text does not begin with BEGIN:VCALENDAR, so loading fails and the save has to move the
  // file away first. Afterwards the calendar holds just the new event, and one renamed file lies
  // beside it.
  ASSERT_TRUE(files::writeAtomically(store.file(), "garbage"));
  CalendarEvent e = party();
  ASSERT_FALSE(store.saveEvent(e));
  EXPECT_EQ(store.events().size(), 1u);
  int asides = 0;
  for (const auto& name : files::list(store.file().parent_path()))
    asides += name.find(".corrupt-") != std::string::npos;
  EXPECT_EQ(asides, 1);
}

}  // namespace
}  // namespace platform
