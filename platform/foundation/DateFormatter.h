// Dates as the platform writes them: seconds since 1970 (Date), formatted
// and parsed with ICU patterns (yyyy-MM-dd HH:mm:ss, EEE, MMM d ...).
#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct Date {
  double secondsSince1970 = 0;
  // From the main run loop's clock, so tests move it.
  static Date now();
  Date addingSeconds(double s) const { return Date{secondsSince1970 + s}; }
  bool operator==(const Date&) const = default;
  auto operator<=>(const Date&) const = default;
};

// One thread at a time, as on the platform: it keeps the built ICU
// formatter between calls.
class DateFormatter {
 public:
  DateFormatter();  // pattern "", locale en_US_POSIX, the local time zone
  ~DateFormatter();
  DateFormatter(const DateFormatter&);
  DateFormatter& operator=(const DateFormatter&);

  void setDateFormat(const std::string& pattern);
  const std::string& dateFormat() const { return pattern_; }
  void setLocale(const std::string& localeId);  // "en_US_POSIX", "fr_FR" ...
  // A zone name ("Europe/Paris", "UTC", "GMT+0200"); false when unknown.
  bool setTimeZone(const std::string& name);
  void setTimeZoneOffset(int secondsFromGmt);

  std::string stringFromDate(Date d) const;
  // The locale's short time style as a pattern ("h:mm a" for en_US, "HH:mm" for fr_FR).
  static std::string shortTimePattern(const std::string& localeId);
  // The locale's short and medium date styles as patterns ("M/d/yy", "MMM d, y" for en_US).
  static std::string shortDatePattern(const std::string& localeId);
  static std::string mediumDatePattern(const std::string& localeId);
  // The locale's own order and punctuation for the fields a skeleton names
  // ("EEEMMMdy": "EEE, MMM d, y" for en_US, "EEE d MMM y" for fr_FR).
  static std::string patternForSkeleton(const std::string& skeleton, const std::string& localeId);
  // The device's region ("en_US", "fr_FR"): the locale of the dates, names and amounts
  // written for people. Fixed formats read or written for servers keep en_US_POSIX.
  // The device profile sets it; thread-safe.
  static std::string regionLocale();
  static void setRegionLocale(const std::string& localeId);
  // Upper case by the locale's rules ("févr." -> "FÉVR.").
  static std::string upperCased(const std::string& text, const std::string& localeId);
  // nullopt when the text does not match the whole pattern or names no real
  // date ("2026-02-30"); numbers may have fewer digits than the pattern.
  std::optional<Date> dateFromString(const std::string& text) const;

  // Starts reading what ICU shares between threads for dates (the local
  // zone, the calendar, names and numbers of en_US_POSIX) on a thread of its
  // own, once per process: a launch calls it, so the first date a start
  // reads (its tab list's update times) does not pay for it.
  static std::shared_future<void> prepareOffTheMainThread();

 private:
  std::string pattern_;
  std::string locale_ = "en_US_POSIX";
  std::string zone_;  // empty: local
  struct Icu;
  mutable std::unique_ptr<Icu> icu_;  // built on first use, dropped when a setting changes
};

// Currency and decimal formatting with ICU.
class NumberFormatter {
 public:
  // "$1,234.50" for (1234.5, "USD", "en_US"); without a locale, in the
  // device's region, as the platform's own formatter writes.
  static std::string currency(double amount, const std::string& currencyCode, const std::string& localeId = "");
  // Fixed decimals, no grouping, "." separator: the format of amounts on the wire.
  static std::string decimal(double amount, int fractionDigits);
};

}  // namespace platform
