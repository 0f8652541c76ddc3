/*
 * Turns stored coupon records and server rows into table entries, and counts check-ins against
 * their points. Counters run downwards from the target, and -1 stands for a redeemed coupon. Where
 * a record exists it is the authority on progress, while the server's rows may move its points.
 * The list checks in through checkInAll, which updates table and records together; the coupon page
 * uses checkInCoupon on one record. Both leave saving to the caller, whereas mergeGpsRow saves the
 * point changes it makes.
 */
#include "features/coupons/GpsCheckinTable.h"

#include <limits>

#include "platform/foundation/Value.h"

namespace zv::coupons {
namespace {

// A missing key and an explicit null both read as empty text, so the entry's fields need no
// separate null state.
std::string rowText(const platform::Value& row, const char* key) {
  const platform::Value* v = platform::find(row, key);
  return v && !v->is_null() ? platform::stringValue(*v) : std::string();
}

GpsCoupon entryFromRow(const platform::Value& row) {
  GpsCoupon entry;
  entry.id = rowText(row, "id");
  entry.checkin_target = rowText(row, "checkin_target");
  // A coupon seen for the first time has all its check-ins ahead of it: a target of "5" gives "5"
  // left.
  entry.checkins_left = entry.checkin_target;
  entry.checkin_interval = rowText(row, "checkin_interval");
  entry.reusable = rowText(row, "reusable");
  entry.distance = rowText(row, "distance");
  entry.locations = pointsOf(row);
  return entry;
}

GpsCoupon entryFromRecord(const platform::ManagedObject& record) {
  GpsCoupon entry;
  entry.id = record.stringValue("coupons_id");
  entry.checkin_target = record.stringValue("checkin_target");
  entry.checkins_left = record.isNull("checkins_left") ? entry.checkin_target : record.stringValue("checkins_left");
  entry.checkin_interval = record.stringValue("checkin_interval");
  entry.reusable = record.stringValue("reusable");
  entry.distance = record.stringValue("distance");
  if (!record.isNull("locations")) entry.locations = pointsFromText(record.stringValue("locations"));
  // From here on an entry made from a record has at least one point, unlike one made from a row,
  // whose list may be empty.
  if (entry.locations.empty()) {
    // A record of an earlier release keeps one point; none reads as 0, 0.
    auto degrees = [&](const char* key) {
      return record.isNull(key) ? std::string("0") : record.stringValue(key);
    };
    entry.locations.push_back({degrees("latitude"), degrees("longitude")});
  }
  return entry;
}

}  // namespace

long long storedCounter(const platform::ManagedObject& record) {
  // A counter never written reads as the target, as in the table.
  return record.integerValue(record.isNull("checkins_left") ? "checkin_target" : "checkins_left");
}

GpsCheckinTable gpsTableFromRecords(ZembraaAppDatabase* database) {
  GpsCheckinTable table;
  if (!database) return table;
  auto records = database->getCouponList();
  if (!records) return table;
  for (const auto& record : *records) {
    GpsCoupon entry = entryFromRecord(*record);
    // The first record of an id is the one every lookup finds.
    table.emplace(entry.id, std::move(entry));
  }
  return table;
}

void mergeGpsRow(ZembraaAppDatabase* database, GpsCheckinTable& table, const platform::Value& row) {
  if (!row.is_object()) return;
  GpsCoupon fromRow = entryFromRow(row);
  // The id is the key in both the table and the records, so a row without one is dropped.
  if (fromRow.id.empty()) return;
  auto record = database ? database->getCouponObject(fromRow.id) : nullptr;
  if (!record) {
    if (database) database->insertNewObject(row);
    // With no record to preserve, the row's values replace any entry already under this id.
    table[fromRow.id] = fromRow;
    return;
  }
  auto known = table.find(fromRow.id);
  // A coupon that is stored but absent from the table is built from its record, not from the row,
  // which would put the counter back to the target.
  if (known == table.end()) known = table.emplace(fromRow.id, entryFromRecord(*record)).first;
  // A row without points leaves the stored points alone instead of erasing them.
  if (fromRow.locations.empty()) return;
  // Only the points follow the server.
  std::string points = pointsText(fromRow.locations);
  // The single latitude and longitude attributes follow the last point of the list, while
  // "locations" holds them all.
  const CheckinPoint& last = fromRow.locations.back();
  bool changed = false;
  auto follow = [&](const char* attribute, const std::string& text) {
    // Equal text is not written again, so a reply that moves nothing causes no save. A null
    // attribute is written even when the new text is empty.
    if (!record->isNull(attribute) && record->stringValue(attribute) == text) return;
    record->setValue(attribute, text);
    changed = true;
  };
  follow("locations", points);
  follow("latitude", last.latitude);
  follow("longitude", last.longitude);
  known->second.locations = fromRow.locations;
  if (changed) database->saveContext();
}

std::optional<NearestPoint> nearestPoint(const GpsCheckinTable& table, platform::Coordinate here) {
  std::optional<NearestPoint> nearest;
  for (const auto& [id, entry] : table) {
    for (const auto& point : entry.locations) {
      long long metres = metresTo(here, point);
      bool reached = inRange(metres, entry.distance);
      // The first point seeds the distance, and later ones can only lower it: 300 then 120 gives
      // 120. The in-range mark, once set, stays set for the remaining points.
      if (!nearest) nearest = NearestPoint{metres, false};
      if (metres < nearest->metres) nearest->metres = metres;
      nearest->anyInRange = nearest->anyInRange || reached;
    }
  }
  return nearest;
}

CheckinOutcome checkInAll(ZembraaAppDatabase* database, GpsCheckinTable& table, platform::Coordinate here,
                          platform::Date now) {
  // One outcome gathers the results of all entries, so it can report a counted check-in for one
  // coupon and a too-early one for another.
  CheckinOutcome outcome;
  for (auto& [id, entry] : table) {
    for (const auto& point : entry.locations) {
      if (!inRange(metresTo(here, point), entry.distance)) continue;
      outcome.reachedPoint = true;
      auto record = database ? database->getCouponObject(id) : nullptr;
      // Without a record there is no earlier time to hand to isDue, and the new count is kept in
      // the table alone.
      std::optional<platform::Date> last = record ? record->dateValue("last_checkin") : std::nullopt;
      if (isDue(last, entry.checkin_interval, now)) {
        long long counter = step(textInteger(entry.checkins_left), platform::boolValue(platform::Value(entry.reusable)),
                                 entry.checkin_target, outcome);
        entry.checkins_left = counterText(counter);
        if (record) {
          record->setValue("last_checkin", now);
          // Record and table receive the same text, so a rebuild from the records shows the same
          // progress.
          record->setValue("checkins_left", entry.checkins_left);
        }
      } else {
        outcome.tooSoon = true;
      }
      // Leaves the loop whether or not the check-in was due; going on would let a second nearby
      // point count the same coupon again.
      break;
    }
  }
  return outcome;
}

CheckinOutcome checkInCoupon(platform::ManagedObject& record, const std::vector<CheckinPoint>& points,
                             platform::Coordinate here, platform::Date now) {
  CheckinOutcome outcome;
  std::string radius = record.stringValue("distance");
  for (const auto& point : points) {
    if (!inRange(metresTo(here, point), radius)) continue;
    outcome.reachedPoint = true;
    // The previous time has to be read here, before the next line overwrites it with now.
    if (isDue(record.dateValue("last_checkin"), record.stringValue("checkin_interval"), now)) {
      record.setValue("last_checkin", now);
      long long counter = step(storedCounter(record), record.boolValue("reusable"),
                               record.stringValue("checkin_target"), outcome);
      record.setValue("checkins_left", counterText(counter));
      if (counter == 0) record.setValue("redeemed", std::string("0"));
    } else {
      outcome.tooSoon = true;
    }
    break;
  }
  return outcome;
}

std::string pageCounter(const platform::ManagedObject& record) {
  long long counter = storedCounter(record);
  long long target = record.integerValue("checkin_target");
  // With a target of 5, a counter of 3 gives "2/5" and 0 gives "5/5". A redeemed coupon's -1 is
  // handled apart because the subtraction would give "6/5".
  return std::to_string(counter == -1 ? 0 : target - counter) + "/" + std::to_string(target);
}

}  // namespace zv::coupons
