/*
 * Decides whether a check-in counts, moves a coupon's counter and words the result, keeping no
 * state of its own. isDue, and metresTo with inRange, answer whether a check-in may count; step
 * then works out the new counter and notes in a CheckinOutcome what happened. One outcome can pass
 * through step for several coupons, and gpsReport or qrReport turns it into a single alert at the
 * end.
 */
#include "features/coupons/CheckinRules.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/content/StringsBundle.h"
#include "platform/foundation/Value.h"
#include "platform/services/system/Device.h"

namespace zv::coupons {
namespace {

constexpr double kSecondsPerHour = 3600;
constexpr double kFeetPerMetre = 3.28;
constexpr long long kFeetPerMile = 5280;
constexpr double kFeetPerKilometre = 3280.8399;

// The bundle's text with "%d" replaced by the number; translations come from
// the server, so they are never used as a format.
std::string withNumber(const std::string& text, long long number) {
  // Only the first "%d" is replaced; a translation without one comes back unchanged.
  std::string out = text;
  if (auto at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(number));
  return out;
}

CheckinReport looked(const char* title, const char* message) {
  return {localizedString(title), localizedString(message), false};
}

// The report rows both kinds share, first match wins; nullopt when none applies.
std::optional<CheckinReport> countedReport(const CheckinOutcome& outcome) {
  // The order ranks the outcomes: an unlock hides any count left on other coupons. A fewestLeft
  // still at kNoneLeft gives no report here, so the caller goes on to its own reasons.
  if (outcome.unlocked) return looked("Congratulations!", "You have unlocked a new coupon!");
  if (outcome.fewestLeft == 1) return looked("Almost there...", "Just checkin once more for a coupon!");
  if (outcome.fewestLeft < kNoneLeft) {
    CheckinReport report = looked("Keep Coming Back", "Just checkin another %d more times to unlock a coupon");
    report.message = withNumber(report.message, outcome.fewestLeft);
    return report;
  }
  return std::nullopt;
}

float singlePrecision(const std::string& degrees) { return std::strtof(degrees.c_str(), nullptr); }

}  // namespace

long long textInteger(const std::string& text) { return platform::intFromText(text); }

std::string counterText(long long counter) { return std::to_string(counter); }

bool isDue(const std::optional<platform::Date>& lastCheckin, const std::string& intervalHours, platform::Date now) {
  if (!lastCheckin) return true;
  double elapsed = now.secondsSince1970 - lastCheckin->secondsSince1970;
  // The comparison is strict: an interval of "24" gives 86400 seconds, and a check-in after
  // exactly 86400 is still too early.
  return elapsed > static_cast<double>(textInteger(intervalHours)) * kSecondsPerHour;
}

long long metresTo(platform::Coordinate here, const CheckinPoint& point) {
  platform::Coordinate there{singlePrecision(point.latitude), singlePrecision(point.longitude)};
  double metres = platform::distanceBetween(here, there);
  // Casting a NaN or infinite distance to an integer is undefined, so it becomes the largest value
  // instead, beyond any ordinary radius.
  if (!std::isfinite(metres)) return std::numeric_limits<long long>::max();
  return static_cast<long long>(metres);
}

bool inRange(long long metres, const std::string& radius) { return metres >= 0 && metres <= textInteger(radius); }

long long step(long long counter, bool reusable, const std::string& target, CheckinOutcome& outcome) {
  // Keeps the smallest count seen so far and hands the value back as the new counter.
  auto candidate = [&](long long left) {
    if (left < outcome.fewestLeft) outcome.fewestLeft = left;
    return left;
  };
  if (counter >= 2) return candidate(counter - 1);
  if (counter == 1) {
    outcome.unlocked = true;
    return 0;
  }
  // A redeemed reusable coupon starts over, and this check-in already counts as the first: with a
  // target of "4" the counter goes from -1 to 3.
  if (counter == -1 && reusable) {
    long long t = textInteger(target);
    if (t >= 2) return candidate(t - 1);
    outcome.unlocked = true;
    return t == 1 ? 0 : t;
  }
  return counter;
}

CheckinReport gpsReport(const CheckinOutcome& outcome) {
  if (auto counted = countedReport(outcome)) return *counted;
  // Waiting is tested before reachedPoint because a coupon can be in range and still not due.
  if (outcome.tooSoon) return looked("Too soon!", "You need to wait before you can check in again");
  if (outcome.reachedPoint) return looked("Nothing to unlock", "All coupons are already unlocked!");
  CheckinReport report = looked("Not Quite There", "You need to get closer to the location marked");
  report.notQuiteThere = true;
  return report;
}

CheckinReport qrReport(const CheckinOutcome& outcome) {
  if (auto counted = countedReport(outcome)) return *counted;
  if (!outcome.matched) return looked("No Coupon", "Nothing matched that QR Code");
  return looked("Too Soon", "You can't check in on this coupon again just yet. Come back later.");
}

std::string gpsRowCounter(long long counter, const std::string& target) {
  if (counter == -1) return localizedString("Redeemed");
  if (counter == 0) return localizedString("Unlocked!");
  // The counter holds what is left, so 3 left of "5" shows as 2/5.
  long long t = textInteger(target);
  return std::to_string(t - counter) + "/" + std::to_string(t);
}

std::vector<CheckinPoint> pointsOf(const platform::Value& row) {
  std::vector<CheckinPoint> points;
  const platform::Value* locations = platform::find(row, "locations");
  if (!locations || !locations->is_array()) return points;
  for (const auto& location : *locations) {
    if (!location.is_object()) continue;
    auto degrees = [&](const char* key) {
      const platform::Value* v = platform::find(location, key);
      return v && !v->is_null() ? platform::stringValue(*v) : std::string("0");
    };
    points.push_back({degrees("latitude"), degrees("longitude")});
  }
  return points;
}

std::string pointsText(const std::vector<CheckinPoint>& points) {
  platform::Value list = platform::Value::array();
  for (const auto& p : points) list.push_back({{"latitude", p.latitude}, {"longitude", p.longitude}});
  return list.dump();
}

std::vector<CheckinPoint> pointsFromText(const std::string& text) {
  auto parsed = platform::parseJson(text);
  if (!parsed) return {};
  // Wrapping the bare list in a row lets pointsOf apply the same checks as to a server reply; JSON
  // that is not a list gives no points.
  return pointsOf(platform::Value{{"locations", *parsed}});
}

std::string distanceText(long long metres) {
  // Feet are cut to whole numbers before the unit is chosen: 2000 metres give 6560 feet, which is
  // 1 mile, or 1.9995 kilometres and so also 1.
  long long feet = static_cast<long long>(static_cast<double>(metres) * kFeetPerMetre);
  if (feet <= kFeetPerMile) return std::to_string(feet) + " " + localizedString("feet from location");
  auto languages = platform::Device::preferredLanguages();
  long long far = !languages.empty() && languages.front() == "de"
                      ? static_cast<long long>(static_cast<double>(feet) / kFeetPerKilometre)
                      : feet / kFeetPerMile;
  return std::to_string(far) + " " + localizedString("miles from location");
}

}  // namespace zv::coupons
