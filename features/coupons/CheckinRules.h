// The rules every check-in coupon follows, whichever screen applies them: a
// check-in counts when it is due (the coupon's interval in hours has passed
// since the last one), a GPS check-in needs the device within the coupon's
// radius of one of its points, each counted check-in moves the counter one
// step towards unlocking, and the check-in ends in exactly one report.
//
// Counter states (the record's "checkins_left" text): N >= 1 locked, "0"
// unlocked, "-1" redeemed, anything lower inert.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/location/Location.h"

namespace zv::coupons {

// "Fewest left" while no step has left a smaller count.
inline constexpr long long kNoneLeft = 1000;

// A check-in point as the server sends it: decimal degrees in text.
struct CheckinPoint {
  std::string latitude;
  std::string longitude;
  bool operator==(const CheckinPoint&) const = default;
};

// What one check-in found, across every coupon it looked at.
struct CheckinOutcome {
  bool unlocked = false;
  bool tooSoon = false;
  // QR: a coupon carries the scanned code.
  bool matched = false;
  // GPS: a point was in range for some coupon (whether or not it counted).
  bool reachedPoint = false;
  long long fewestLeft = kNoneLeft;
};

// One alert: title and message, looked up in the strings bundle, "%d"
// filled; notQuiteThere asks for the map of check-in points first.
struct CheckinReport {
  std::string title;
  std::string message;
  bool notQuiteThere = false;
};

// The leading integer of a text, as the server's numbers are read ("12", " 3x" -> 3, "" -> 0).
long long textInteger(const std::string& text);
// Decimal text of a counter.
std::string counterText(long long counter);

// Due when there was no check-in yet, or more than interval hours have passed.
bool isDue(const std::optional<platform::Date>& lastCheckin, const std::string& intervalHours, platform::Date now);

// Whole metres from here to the point; the point's degrees are read at
// single precision, as they always have been, so stored distances stay put.
long long metresTo(platform::Coordinate here, const CheckinPoint& point);
// Standing on the point counts: 0 <= metres <= radius.
bool inRange(long long metres, const std::string& radius);

// One counted check-in applied to counter; records unlocks and counts left
// in outcome and returns the new counter.
long long step(long long counter, bool reusable, const std::string& target, CheckinOutcome& outcome);

CheckinReport gpsReport(const CheckinOutcome& outcome);
CheckinReport qrReport(const CheckinOutcome& outcome);

// A list row's progress: "Redeemed", "Unlocked!" or "done/target".
std::string gpsRowCounter(long long counter, const std::string& target);

// The points of a reply row's "locations" (missing degrees read as "0").
std::vector<CheckinPoint> pointsOf(const platform::Value& row);
// The same, as the JSON text a record keeps; and back.
std::string pointsText(const std::vector<CheckinPoint>& points);
std::vector<CheckinPoint> pointsFromText(const std::string& text);

// The distance label's text for whole metres: feet up to a mile, then miles
// (kilometres when the device's first language is German).
std::string distanceText(long long metres);

}  // namespace zv::coupons
