// The GPS coupon list's check-in table: one entry per stored coupon (listed
// by the server or not), keyed by coupon id, rebuilt from the records store;
// a reply's rows are merged into the records and the table as the reply
// arrives; and a check-in at the device's position evaluated against every
// entry. Main thread only, as the records store.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/coupons/CheckinRules.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/ValueFwd.h"

namespace zv::coupons {

struct GpsCoupon {
  std::string id;
  std::string checkin_target;
  std::string checkins_left;
  std::string checkin_interval;
  std::string reusable;
  std::string distance;
  std::vector<CheckinPoint> locations;
};

using GpsCheckinTable = std::map<std::string, GpsCoupon>;

// Every Coupons record as a table entry. A record from before the records
// kept all points gives its one stored point; a counter not yet written
// reads as the target.
GpsCheckinTable gpsTableFromRecords(ZembraaAppDatabase* database);

// A reply row into the records and the table. A new coupon gets a record
// with the row's values and all its points; a known one only follows the
// server's points (its counter, target, interval, radius and reusability
// stay as stored, so progress is never lost). Saves when it changed anything.
void mergeGpsRow(ZembraaAppDatabase* database, GpsCheckinTable& table, const platform::Value& row);

// Nearest point of any entry from here, in whole metres, and whether any
// point of any entry is in that entry's range; nullopt without points.
struct NearestPoint {
  long long metres = 0;
  bool anyInRange = false;
};
std::optional<NearestPoint> nearestPoint(const GpsCheckinTable& table, platform::Coordinate here);

// A check-in at here for every entry: the first point in range of an entry
// counts it when due (once per coupon, however many of its points are in
// range), or marks it too soon. Records take the new counter and, when due,
// the time; the caller saves.
CheckinOutcome checkInAll(ZembraaAppDatabase* database, GpsCheckinTable& table, platform::Coordinate here,
                          platform::Date now);

// The coupon page's check-in: the coupon's own record (radius, interval,
// counter, target, reusability) against every point the server sent for it;
// the first point in range decides, so one check-in counts once. A counter
// left at "0" marks the record not redeemed. The caller saves.
CheckinOutcome checkInCoupon(platform::ManagedObject& record, const std::vector<CheckinPoint>& points,
                             platform::Coordinate here, platform::Date now);

// A record's counter; one never written reads as the target.
long long storedCounter(const platform::ManagedObject& record);

// The coupon page's progress text: "done/target" from the record, a redeemed
// coupon reading as none done.
std::string pageCounter(const platform::ManagedObject& record);

}  // namespace zv::coupons
