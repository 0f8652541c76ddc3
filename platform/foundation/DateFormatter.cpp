#include "platform/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& name) {
  if (name.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  icu::UnicodeString id;
  if (!zone || zone->getID(id) == UNICODE_STRING_SIMPLE(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
  return zone;
}

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

Date Date::now() { return Date{platform::secondsSince1970(RunLoop::main().now())}; }

namespace {

// Building an ICU formatter costs far more than using one, and screens make a
// DateFormatter per cell they fill: built formatters are kept per thread (ICU
// formatters are safe to reuse on one thread) by pattern, locale and zone.
class FormatCache {
 public:
  std::shared_ptr<icu::SimpleDateFormat> get(const std::string& pattern, const std::string& locale,
                                             const std::string& zone) {
    // The local zone is named by its current identity: a process may move it.
    std::string zoneKey = zone;
    if (zone.empty()) {
      std::unique_ptr<icu::TimeZone> local(icu::TimeZone::createDefault());
      icu::UnicodeString id;
      zoneKey = "local:" + utf8(local->getID(id));
    }
    auto key = std::make_tuple(pattern, locale, zoneKey);
    if (auto it = formats_.find(key); it != formats_.end()) return it->second;
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                          icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    if (auto z = zoneNamed(zone)) format->adoptTimeZone(z.release());
    if (formats_.size() >= 64) formats_.clear();
    formats_.emplace(std::move(key), format);
    return format;
  }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::shared_ptr<icu::SimpleDateFormat>> formats_;
};

}  // namespace

namespace {

// The calendars the servers' fixed format is read with, one per zone, made
// once per process and cloned for each formatter that reads it: a start's
// first such date (its tab list's update times) was ICU building a whole
// formatter on the main thread, patterns, names and numbers, to use only its
// calendar. The launch's preparation makes the local zone's.
class ServerCalendars {
 public:
  static ServerCalendars& shared() {
    // Never freed: a thread may still read a date while the process exits.
    static ServerCalendars* const calendars = new ServerCalendars;
    return *calendars;
  }
  // A calendar of its own for the zone (empty: the local one), en_US_POSIX's.
  std::unique_ptr<icu::Calendar> calendarFor(const std::string& zone) {
    // The local zone is named by its current identity: a process may move it.
    std::unique_ptr<icu::TimeZone> named = zoneNamed(zone);
    if (!named) named.reset(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    std::string key = (zone.empty() ? "local:" : "") + utf8(named->getID(id));
    std::lock_guard hold(lock_);
    auto it = byZone_.find(key);
    if (it == byZone_.end()) {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::Calendar> made(
          icu::Calendar::createInstance(named.release(), icu::Locale("en_US_POSIX"), status));
      if (U_FAILURE(status) || !made) return nullptr;
      it = byZone_.emplace(std::move(key), std::move(made)).first;
    }
    // Cloned under the lock: the kept one is only ever read, one thread at a time.
    return std::unique_ptr<icu::Calendar>(it->second->clone());
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<icu::Calendar>> byZone_;
};

}  // namespace

struct DateFormatter::Icu {
  std::shared_ptr<icu::SimpleDateFormat> format;
  std::unique_ptr<icu::Calendar> serverCalendar;

  // The formatter for f's settings; null when ICU refuses the pattern or locale.
  static icu::SimpleDateFormat* of(const DateFormatter& f) {
    if (f.icu_ && f.icu_->format) return f.icu_->format.get();
    thread_local FormatCache cache;
    auto format = cache.get(f.pattern_, f.locale_, f.zone_);
    if (!format) return nullptr;
    if (!f.icu_) f.icu_ = std::make_unique<Icu>();
    f.icu_->format = std::move(format);
    return f.icu_->format.get();
  }

  // The calendar the servers' fixed format is read with, for f's zone.
  static icu::Calendar* serverCalendarOf(const DateFormatter& f) {
    if (f.icu_ && f.icu_->serverCalendar) return f.icu_->serverCalendar.get();
    auto calendar = ServerCalendars::shared().calendarFor(f.zone_);
    if (!calendar) return nullptr;
    if (!f.icu_) f.icu_ = std::make_unique<Icu>();
    f.icu_->serverCalendar = std::move(calendar);
    return f.icu_->serverCalendar.get();
  }
};

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;

DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_), locale_(other.locale_), zone_(other.zone_) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  if (this != &other) {
    pattern_ = other.pattern_;
    locale_ = other.locale_;
    zone_ = other.zone_;
    icu_.reset();
  }
  return *this;
}

void DateFormatter::setDateFormat(const std::string& pattern) {
  pattern_ = pattern;
  icu_.reset();
}

void DateFormatter::setLocale(const std::string& localeId) {
  locale_ = localeId;
  icu_.reset();
}

bool DateFormatter::setTimeZone(const std::string& name) {
  if (name.empty() || !zoneNamed(name)) return false;
  zone_ = name;
  icu_.reset();
  return true;
}

void DateFormatter::setTimeZoneOffset(int secondsFromGmt) {
  int magnitude = std::abs(secondsFromGmt);
  char text[32];
  int h = magnitude / 3600, m = magnitude % 3600 / 60, s = magnitude % 60;
  if (s)
    std::snprintf(text, sizeof text, "GMT%c%02d:%02d:%02d", secondsFromGmt < 0 ? '-' : '+', h, m, s);
  else
    std::snprintf(text, sizeof text, "GMT%c%02d:%02d", secondsFromGmt < 0 ? '-' : '+', h, m);
  zone_ = text;
  icu_.reset();
}

std::string DateFormatter::stringFromDate(Date d) const {
  auto* format = Icu::of(*this);
  if (!format) return "";
  icu::UnicodeString out;
  format->format(d.secondsSince1970 * 1000.0, out);
  return utf8(out);
}

namespace {

// "2026-12-16 14:05:00": the digits of a server's date and time, each field
// exactly as wide as the pattern; false for anything else.
bool serverDateFields(const std::string& text, int fields[6]) {
  static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
  if (text.size() != sizeof kShape - 1) return false;
  int field = 0, value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (kShape[i] == 'd') {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    } else {
      if (c != kShape[i]) return false;
      fields[field++] = value;
      value = 0;
    }
  }
  fields[field] = value;
  return true;
}

}  // namespace

std::optional<Date> DateFormatter::dateFromString(const std::string& text) const {
  // The servers' one date format, read by every tab list and feed: its
  // fields go straight onto the calendar, which is what ICU's parse of such
  // a text ends with, at a small part of the parse's cost, and without a
  // formatter.
  int fields[6];
  if (pattern_ == "yyyy-MM-dd HH:mm:ss" && locale_ == "en_US_POSIX" && serverDateFields(text, fields)) {
    icu::Calendar* calendar = Icu::serverCalendarOf(*this);
    if (!calendar) return std::nullopt;
    calendar->clear();
    calendar->set(UCAL_YEAR, fields[0]);
    calendar->set(UCAL_MONTH, fields[1] - 1);
    calendar->set(UCAL_DATE, fields[2]);
    calendar->set(UCAL_HOUR_OF_DAY, fields[3]);
    calendar->set(UCAL_MINUTE, fields[4]);
    calendar->set(UCAL_SECOND, fields[5]);
    calendar->setLenient(false);
    UErrorCode status = U_ZERO_ERROR;
    UDate when = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date{when / 1000.0};
  }
  auto* format = Icu::of(*this);
  if (!format) return std::nullopt;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  if (input.isEmpty()) return std::nullopt;
  std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
  calendar->clear();
  icu::ParsePosition pos(0);
  format->parse(input, *calendar, pos);
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
  // ICU's strict mode refuses "1/5/2026" for MM/dd/yyyy, its lenient mode
  // reads "2026-13-45" as a day in 2027. Read the text leniently, then let a
  // strict calendar refuse fields out of range.
  calendar->setLenient(false);
  UErrorCode status = U_ZERO_ERROR;
  UDate when = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return Date{when / 1000.0};
}

std::string NumberFormatter::currency(double amount, const std::string& currencyCode, const std::string& locale) {
  const std::string localeId = locale.empty() ? DateFormatter::regionLocale() : locale;
  UErrorCode status = U_ZERO_ERROR;
  // Built once per currency and locale on each thread; a price list formats many.
  thread_local std::map<std::pair<std::string, std::string>, icu::number::LocalizedNumberFormatter> formatters;
  auto key = std::make_pair(currencyCode, localeId);
  auto it = formatters.find(key);
  if (it == formatters.end()) {
    icu::CurrencyUnit unit(icu::UnicodeString::fromUTF8(currencyCode).getTerminatedBuffer(), status);
    if (U_FAILURE(status)) return decimal(amount, 2);
    if (formatters.size() >= 64) formatters.clear();
    it = formatters.emplace(key, icu::number::NumberFormatter::withLocale(icu::Locale(localeId.c_str())).unit(unit))
             .first;
  }
  auto formatted = it->second.formatDouble(amount, status);
  icu::UnicodeString out = formatted.toString(status);
  if (U_FAILURE(status)) return decimal(amount, 2);
  return utf8(out);
}

std::string NumberFormatter::decimal(double amount, int fractionDigits) {
  if (!std::isfinite(amount)) amount = 0;
  UErrorCode status = U_ZERO_ERROR;
  int digits = std::clamp(fractionDigits, 0, 20);
  thread_local std::map<int, icu::number::LocalizedNumberFormatter> formatters;
  auto it = formatters.find(digits);
  if (it == formatters.end()) {
    // Half-up on the shortest decimal form: 2.675 is "2.68", as a person reckons it.
    it = formatters
             .emplace(digits, icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
                                  .precision(icu::number::Precision::fixedFraction(digits))
                                  .roundingMode(UNUM_ROUND_HALFUP)
                                  .grouping(UNUM_GROUPING_OFF))
             .first;
  }
  auto formatted = it->second.formatDouble(amount, status);
  icu::UnicodeString out = formatted.toString(status);
  if (U_FAILURE(status)) return "";
  std::string text = utf8(out);
  // "-0.00" is not an amount anyone writes.
  if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

namespace {

std::string stylePattern(icu::DateFormat* made, const char* fallback) {
  std::unique_ptr<icu::DateFormat> format(made);
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (!simple) return fallback;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  std::string text;
  pattern.toUTF8String(text);
  return text;
}

std::mutex& regionMutex() {
  static std::mutex m;
  return m;
}

std::string& region() {
  static std::string r = "en_US";
  return r;
}

}  // namespace

std::string DateFormatter::shortTimePattern(const std::string& localeId) {
  return stylePattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(localeId.c_str())),
                      "HH:mm");
}

std::string DateFormatter::shortDatePattern(const std::string& localeId) {
  return stylePattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(localeId.c_str())),
                      "yyyy-MM-dd");
}

std::string DateFormatter::mediumDatePattern(const std::string& localeId) {
  return stylePattern(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(localeId.c_str())),
                      "yyyy-MM-dd");
}

std::string DateFormatter::patternForSkeleton(const std::string& skeleton, const std::string& localeId) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icu::Locale(localeId.c_str()), status));
  if (U_FAILURE(status) || !generator) return skeleton;
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return skeleton;
  return utf8(pattern);
}

std::shared_future<void> DateFormatter::prepareOffTheMainThread() {
  static std::mutex lock;
  static std::shared_future<void> done;
  std::lock_guard hold(lock);
  if (done.valid()) return done;
  // A process that ends while the thread reads must not free ICU's tables
  // under it.
  std::atexit([] {
    std::shared_future<void> running;
    {
      std::lock_guard hold(lock);
      running = done;
    }
    if (running.valid()) running.wait();
  });
  done = std::async(std::launch::async, [] {
    // The servers' fixed format read, as a start reads its tab list's update
    // times. Only what every start reads: the process's CPU is what a start
    // costs, wherever it runs. The formatter itself stays on this thread;
    // each thread builds its own from the shared tables.
    DateFormatter fixed;
    fixed.setDateFormat("yyyy-MM-dd HH:mm:ss");
    (void)Icu::of(fixed);
    // The local zone's calendar for that format, which every thread clones.
    (void)fixed.dateFromString("2026-01-02 03:04:05");
  }).share();
  return done;
}

std::string DateFormatter::regionLocale() {
  std::lock_guard lock(regionMutex());
  return region();
}

void DateFormatter::setRegionLocale(const std::string& localeId) {
  std::lock_guard lock(regionMutex());
  region() = localeId;
}

std::string DateFormatter::upperCased(const std::string& text, const std::string& localeId) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  unicode.toUpper(icu::Locale(localeId.c_str()));
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace platform
