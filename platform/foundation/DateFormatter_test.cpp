/*
 * Checks date formatting and parsing, the clock behind Date::now and number formatting against
 * fixed instants and exact texts. A helper sets pattern, locale and zone on a new formatter, and
 * tables of cases run the same checks over many zones and patterns. Where a pattern carries a full
 * instant, its text is also parsed back and must give the same seconds. Further tests cover state
 * that could go stale or be shared: a zone changed after a read, a refused zone, copies, and reads
 * made while the preparation runs.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

// 20454 days of 86400 seconds plus 43200 for noon; the expected texts below are worked out from
// this instant.
constexpr double kNewYearNoonUtc = 1767268800;  // 2026-01-01 12:00:00 UTC, a Thursday
// 181 days after the winter instant. Paris is then two hours ahead of UTC instead of one, so a
// formatter with one fixed offset per zone would fail.
constexpr double kMidsummerNoonUtc = 1782907200;  // 2026-07-01 12:00:00 UTC

DateFormatter formatter(const std::string& pattern, const std::string& zone, const std::string& locale = "en_US_POSIX") {
  DateFormatter f;
  f.setDateFormat(pattern);
  f.setLocale(locale);
  // EXPECT and not ASSERT: gtest's ASSERT macros return void, which a helper with a return value
  // cannot do. A refused zone marks the test failed, and the test goes on.
  EXPECT_TRUE(f.setTimeZone(zone)) << zone;
  return f;
}

TEST(DateFormatter, FormatsAndParsesInTheGivenZone) {
  struct Case {
    const char* pattern;
    const char* zone;
    const char* locale;
    double when;
    const char* text;
    bool roundTrips;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "UTC", "en_US_POSIX", kNewYearNoonUtc, "2026-01-01 12:00:00", true},
      {"yyyy-MM-dd HH:mm:ss", "Europe/Paris", "en_US_POSIX", kNewYearNoonUtc, "2026-01-01 13:00:00", true},
      {"yyyy-MM-dd HH:mm:ss", "Europe/Paris", "en_US_POSIX", kMidsummerNoonUtc, "2026-07-01 14:00:00", true},
      {"yyyy-MM-dd HH:mm:ss", "America/New_York", "en_US_POSIX", kNewYearNoonUtc, "2026-01-01 07:00:00", true},
      {"yyyy-MM-dd HH:mm", "GMT+0200", "en_US_POSIX", kNewYearNoonUtc, "2026-01-01 14:00", true},
      {"EEE, dd MMM yyyy HH:mm:ss Z", "UTC", "en_US_POSIX", kNewYearNoonUtc, "Thu, 01 Jan 2026 12:00:00 +0000", true},
      {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", "Asia/Tokyo", "en_US_POSIX", kNewYearNoonUtc, "2026-01-01T21:00:00+09:00", true},
      {"h:mm a", "UTC", "en_US_POSIX", kNewYearNoonUtc + 3600, "1:00 PM", false},
      {"EEEE d MMMM yyyy", "Europe/Paris", "fr_FR", kNewYearNoonUtc, "jeudi 1 janvier 2026", false},
      {"MMM d", "Australia/Sydney", "en_US_POSIX", kNewYearNoonUtc + 12 * 3600, "Jan 2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.zone + " " + c.locale);
    DateFormatter f = formatter(c.pattern, c.zone, c.locale);
    EXPECT_EQ(f.stringFromDate(Date{c.when}), c.text);
    // Only patterns that fix a whole instant can be read back: "h:mm a" has no date, "MMM d" no
    // year, and the French one no time of day.
    if (c.roundTrips) {
      auto back = f.dateFromString(c.text);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->secondsSince1970, c.when);
    }
  }
}

// A launch starts the preparation and goes on reading dates on its own
// thread at once: both read ICU's shared tables together.
TEST(DateFormatter, DatesReadWhileThePreparationRuns) {
  auto preparing = DateFormatter::prepareOffTheMainThread();
  DateFormatter f = formatter("yyyy-MM-dd HH:mm:ss", "Europe/Paris");
  // Read before the wait below, so that it can overlap the preparation; waiting first would leave
  // nothing to test.
  auto read = f.dateFromString("2026-07-01 14:00:00");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->secondsSince1970, kMidsummerNoonUtc);
  preparing.wait();
  // Once the first preparation is over, another call must hand back a future that is ready at
  // once, without a wait of its own.
  EXPECT_EQ(DateFormatter::prepareOffTheMainThread().wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(formatter("MMM d", "UTC").stringFromDate(Date{kNewYearNoonUtc}), "Jan 1");
}

// Offsets are seconds east of UTC: 19800 is 5 h 30 min, so noon becomes 17:30. 3600 + 15 shows
// that odd seconds survive both ways and are not rounded to a minute.
TEST(DateFormatter, FixedOffsetZones) {
  struct Case {
    int offset;
    const char* text;
  } cases[] = {{19800, "2026-01-01 17:30:00"}, {-3 * 3600, "2026-01-01 09:00:00"}, {0, "2026-01-01 12:00:00"},
               {3600 + 15, "2026-01-01 13:00:15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    f.setTimeZoneOffset(c.offset);
    EXPECT_EQ(f.stringFromDate(Date{kNewYearNoonUtc}), c.text);
    EXPECT_EQ(f.dateFromString(c.text)->secondsSince1970, kNewYearNoonUtc);
  }
}

TEST(DateFormatter, ParsingRequiresTheWholePatternAndRealDates) {
  DateFormatter f = formatter("yyyy-MM-dd HH:mm:ss", "UTC");
  for (const char* text : {"", "2026-01-01", "2026-01-01 12:00:00 and more", "2026-13-01 00:00:00",
                           "2026-02-30 00:00:00", "2026-02-29 00:00:00", "2026-01-01 25:00:00",
                           "2026-01-01 12:60:00", "yesterday"}) {
    SCOPED_TRACE(text);
    // A lenient calendar would carry 2026-02-30 over to March 2, and a prefix match would accept
    // the text with words after it; both must give no date.
    EXPECT_FALSE(f.dateFromString(text));
  }
  // An offset in the text wins over the formatter's zone.
  DateFormatter withOffset = formatter("yyyy-MM-dd HH:mm:ss Z", "UTC");
  EXPECT_EQ(withOffset.dateFromString("2026-01-01 14:00:00 +0200")->secondsSince1970, kNewYearNoonUtc);
}

// Where parsing has to be lenient: single digits where the pattern has two, "Z" as an offset, and
// a zone name, as 07:00 EST is 12:00 UTC. A weekday that contradicts the date is ignored, and the
// date counts.
TEST(DateFormatter, ParsingAcceptsWhatServersWrite) {
  struct Case {
    const char* pattern;
    const char* text;
    double when;
  } cases[] = {
      {"MM/dd/yyyy", "1/5/2026", 1767571200},
      {"yyyy-MM-dd HH:mm:ss", "2026-1-1 12:00:00", kNewYearNoonUtc},
      {"yyyy-MM-dd'T'HH:mm:ssZ", "2026-01-01T12:00:00Z", kNewYearNoonUtc},
      {"EEE, dd MMM yyyy HH:mm:ss zzz", "Thu, 01 Jan 2026 07:00:00 EST", kNewYearNoonUtc},
      {"EEE, dd MMM yyyy HH:mm:ss Z", "Fri, 01 Jan 2026 12:00:00 +0000", kNewYearNoonUtc},  // wrong weekday
      {"yyyy-MM-dd", "2028-02-29", 1835395200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
    auto parsed = formatter(c.pattern, "UTC").dateFromString(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->secondsSince1970, c.when);
  }
}

// The servers' format is read without ICU's parse; it must read every text
// as the parse does (here through "s", which parses the same texts),
// times a daylight-saving change skips or repeats included.
TEST(DateFormatter, TheServersFormatReadsAsIcuParsesIt) {
  // The zones are chosen for their offsets: Kathmandu is 5 h 45 min ahead, and Lord Howe shifts by
  // only half an hour, so 02:15 on 2026-10-04 is skipped there and 01:45 on 2026-04-05 comes
  // twice.
  for (const char* zone : {"UTC", "Europe/Paris", "America/New_York", "Asia/Kathmandu", "Australia/Lord_Howe"}) {
    DateFormatter fast = formatter("yyyy-MM-dd HH:mm:ss", zone);
    DateFormatter parsed = formatter("yyyy-MM-dd HH:mm:s", zone);
    for (const char* text : {"2026-03-29 02:30:00", "2026-10-25 02:30:00", "2026-03-08 02:30:00", "2026-11-01 01:30:00",
                             "2026-10-04 02:15:00", "2026-04-05 01:45:00", "2024-02-29 12:00:00", "2026-02-29 12:00:00",
                             "2026-12-31 23:59:59", "1970-01-01 00:00:00", "0001-01-01 00:00:00", "0000-01-01 00:00:00",
                             "9999-12-31 23:59:59", "2026-00-10 10:00:00", "2026-01-00 10:00:00", "2026-01-01 24:00:00",
                             "2026-01-01 12:00:60"}) {
      SCOPED_TRACE(std::string(zone) + " " + text);
      std::optional<Date> expected = parsed.dateFromString(text);
      std::optional<Date> got = fast.dateFromString(text);
      // Both must agree on refusal too. The table does not say which texts are valid; the other
      // pattern's answer is the measure, and values are compared only when there are any.
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_EQ(got->secondsSince1970, expected->secondsSince1970);
      }
    }
  }
}

// The servers' format reads with a calendar kept per formatter: a zone set
// after a first read must reach the next one.
TEST(DateFormatter, TheServersFormatFollowsAZoneSetAfterARead) {
  DateFormatter f = formatter("yyyy-MM-dd HH:mm:ss", "UTC");
  // This first read puts the calendar in use with UTC; without it the zone change below would
  // prove nothing.
  ASSERT_EQ(f.dateFromString("2026-01-01 12:00:00"), Date{kNewYearNoonUtc});
  ASSERT_TRUE(f.setTimeZone("Asia/Tokyo"));
  EXPECT_EQ(f.dateFromString("2026-01-01 21:00:00"), Date{kNewYearNoonUtc});
  // The kept calendar must go on refusing unreal dates after the change of zone.
  EXPECT_FALSE(f.dateFromString("2026-02-30 12:00:00"));
}

TEST(DateFormatter, UnknownZoneIsRefusedAndTheOldOneKept) {
  DateFormatter f = formatter("HH:mm", "Asia/Tokyo");
  EXPECT_FALSE(f.setTimeZone("Mars/Olympus_Mons"));
  EXPECT_FALSE(f.setTimeZone(""));
  // Noon UTC is 21:00 in Tokyo, so the refused calls left the zone as it was.
  EXPECT_EQ(f.stringFromDate(Date{kNewYearNoonUtc}), "21:00");
}

TEST(DateFormatter, CopiesKeepTheirOwnSettings) {
  DateFormatter a = formatter("HH:mm", "UTC");
  // Formatting once before the copy lets anything built on first use exist when the copy is made.
  EXPECT_EQ(a.stringFromDate(Date{kNewYearNoonUtc}), "12:00");
  DateFormatter b = a;
  b.setTimeZone("Asia/Tokyo");
  // The source is overwritten after the copy, so b would show "yyyy" or UTC if the two shared
  // their settings.
  a = formatter("yyyy", "UTC");
  EXPECT_EQ(b.stringFromDate(Date{kNewYearNoonUtc}), "21:00");
  EXPECT_EQ(a.stringFromDate(Date{kNewYearNoonUtc}), "2026");
}

TEST(Date, NowFollowsTheMainLoopClock) {
  // Holds only while the main loop's clock still stands at its start; advancing it below must move
  // Date::now by the same 90.5 seconds, the fraction included.
  EXPECT_EQ(Date::now().secondsSince1970, kNewYearNoonUtc);
  RunLoop::main().advance(Duration(90.5));
  EXPECT_EQ(Date::now(), Date{kNewYearNoonUtc + 90.5});
  EXPECT_LT(Date{1}, Date{2});
}

TEST(NumberFormatter, Currency) {
  EXPECT_EQ(NumberFormatter::currency(1234.5, "USD"), "$1,234.50");
  EXPECT_EQ(NumberFormatter::currency(-3, "USD", "en_US"), "-$3.00");
  // French output has a narrow no-break space between thousands and a no-break space before the
  // euro sign; plain spaces would not match.
  EXPECT_EQ(NumberFormatter::currency(1234.5, "EUR", "fr_FR"), "1\u202F234,50\u00A0\u20AC");
  // The yen has no minor unit, so no decimals are written; the Japanese locale uses the full-width
  // sign.
  EXPECT_EQ(NumberFormatter::currency(1500, "JPY", "ja_JP"), "\uFFE51,500");
}

// 2.675 and 1.005 are stored as doubles slightly below the half, yet must round up as written.
// -0.001 must lose its sign when it rounds to zero, and 19.999 carries into the whole part.
TEST(NumberFormatter, DecimalIsTheWireFormat) {
  struct Case {
    double amount;
    int digits;
    const char* text;
  } cases[] = {
      {2.675, 2, "2.68"},         {1.005, 2, "1.01"},  {1234567.891, 2, "1234567.89"}, {0.1 + 0.2, 2, "0.30"},
      {-0.001, 2, "0.00"},        {5, 0, "5"},         {-3.14159, 3, "-3.142"},        {19.999, 2, "20.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(NumberFormatter::decimal(c.amount, c.digits), c.text);
  }
}

}  // namespace
}  // namespace platform
