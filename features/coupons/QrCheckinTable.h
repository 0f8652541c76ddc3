// The QR coupon list's check-in table: per stored QR coupon its code, its
// counter and its id, rebuilt from the records store; reply rows merged into
// the records as the reply arrives; and a scanned text evaluated against
// every coupon that carries it (one scan counts for all coupons sharing a
// code) or against one coupon's record (the coupon page). Main thread only.
#pragma once
#include <map>
#include <string>

#include "features/coupons/CheckinRules.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/ValueFwd.h"

namespace zv::coupons {

// The server's placeholder row of an empty list.
inline constexpr const char* kNoCouponsTitle = "No coupons";

struct QrCoupon {
  std::string code;
  std::string checkins_left;
  std::string coupons_id;
};

using QrCheckinTable = std::map<std::string, QrCoupon>;

QrCheckinTable qrTableFromRecords(ZembraaAppDatabase* database);

// A new coupon gets its entry and a QRCoupons record; a known one changes
// nothing; the placeholder row is not a coupon. Saves when it added one.
void mergeQrRow(ZembraaAppDatabase* database, QrCheckinTable& table, const platform::Value& row);

// A scan of text: every entry with that code (exact, case-sensitive) is
// matched and, when due, stepped. Entries without a code or a counter never
// match. The caller saves.
CheckinOutcome scanAll(ZembraaAppDatabase* database, QrCheckinTable& table, const std::string& text,
                       platform::Date now);

// A scan on one coupon's page; a step that unlocks marks it not redeemed.
CheckinOutcome scanCoupon(platform::ManagedObject& record, const std::string& text, platform::Date now);

// A row's progress from its record: "Unlocked!" or "done/target".
std::string qrRowCounter(const platform::ManagedObject& record);

}  // namespace zv::coupons
