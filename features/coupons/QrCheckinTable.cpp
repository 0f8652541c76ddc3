/*
 * Keeps a map of QR coupons in step with their stored records and applies scanned texts to both.
 * The map is filled from the records or, row by row, from a reply. A scan compares codes, asks the
 * record whether a check-in is due, and on a step writes date and counter to the record. scanAll
 * then copies the counter back into the map, so the next scan counts on from it.
 */
#include "features/coupons/QrCheckinTable.h"

#include "features/coupons/GpsCheckinTable.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/Value.h"

namespace zv::coupons {
namespace {

// A missing key and a null value both come back as empty text.
std::string qrRowText(const platform::Value& row, const char* key) {
  const platform::Value* v = platform::find(row, key);
  return v && !v->is_null() ? platform::stringValue(*v) : std::string();
}

// One due step on a record, the counter taken from counterText.
void stepRecord(platform::ManagedObject& record, const std::string& counterText, platform::Date now,
                CheckinOutcome& outcome) {
  record.setValue("last_checkin", now);
  long long counter =
      step(textInteger(counterText), record.boolValue("reusable"), record.stringValue("checkin_target"), outcome);
  record.setValue("checkins_left", coupons::counterText(counter));
}

}  // namespace

QrCheckinTable qrTableFromRecords(ZembraaAppDatabase* database) {
  QrCheckinTable table;
  if (!database) return table;
  auto records = database->getQRCouponList();
  if (!records) return table;
  for (const auto& record : *records) {
    // A null code or counter becomes empty text, which scanAll skips.
    QrCoupon entry{record->isNull("code") ? "" : record->stringValue("code"),
                   record->isNull("checkins_left") ? "" : record->stringValue("checkins_left"),
                   record->stringValue("coupons_id")};
    // When two records share an id, emplace keeps the first.
    table.emplace(entry.coupons_id, std::move(entry));
  }
  return table;
}

void mergeQrRow(ZembraaAppDatabase* database, QrCheckinTable& table, const platform::Value& row) {
  if (!row.is_object() || qrRowText(row, "title") == kNoCouponsTitle) return;
  std::string id = qrRowText(row, "id");
  if (id.empty() || table.count(id)) return;
  // A coupon already stored keeps its record, so a reply cannot set its progress back.
  if (database && database->getQRCouponObject(id)) return;
  // A new coupon starts with its whole target left: a target of 5 means 5 check-ins to go.
  table[id] = QrCoupon{qrRowText(row, "code"), qrRowText(row, "checkin_target"), id};
  if (database) database->addQRCouponObject(row);
}

CheckinOutcome scanAll(ZembraaAppDatabase* database, QrCheckinTable& table, const std::string& text,
                       platform::Date now) {
  CheckinOutcome outcome;
  for (auto& [id, entry] : table) {
    if (entry.code.empty() || entry.checkins_left.empty() || entry.code != text) continue;
    // Set before the due test, so a known code scanned too early still counts as matched.
    outcome.matched = true;
    auto record = database ? database->getQRCouponObject(id) : nullptr;
    if (!record) continue;
    if (!isDue(record->dateValue("last_checkin"), record->stringValue("checkin_interval"), now)) continue;
    stepRecord(*record, entry.checkins_left, now, outcome);
    entry.checkins_left = record->stringValue("checkins_left");
  }
  return outcome;
}

CheckinOutcome scanCoupon(platform::ManagedObject& record, const std::string& text, platform::Date now) {
  CheckinOutcome outcome;
  if (record.isNull("code") || record.stringValue("code") != text) return outcome;
  outcome.matched = true;
  if (!isDue(record.dateValue("last_checkin"), record.stringValue("checkin_interval"), now)) return outcome;
  stepRecord(record, counterText(storedCounter(record)), now, outcome);
  if (outcome.unlocked) record.setValue("redeemed", std::string("0"));
  return outcome;
}

std::string qrRowCounter(const platform::ManagedObject& record) {
  long long counter = storedCounter(record);
  if (counter == 0) return localizedString("Unlocked!");
  long long target = record.integerValue("checkin_target");
  // With a target of 5, a counter of 3 reads 2/5 and a counter of -1 reads 0/5.
  return std::to_string(counter == -1 ? 0 : target - counter) + "/" + std::to_string(target);
}

}  // namespace zv::coupons
