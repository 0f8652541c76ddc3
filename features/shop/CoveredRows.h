// What an open shop payment guards: the rows (product id and quantity) it
// was sent for, kept as its record's goods (records written before goods
// were kept name them in their subject, "shop:<tab>:<id>x<qty>;...<total
// cents>", and are read from it). While the record is open those goods cannot be paid again
// by any way, whatever the buyer has since added, changed or removed; once
// the service says paid, they leave the cart wherever that is learnt.
// Main thread only.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "features/shop/CartStore.h"
#include "features/shop/ShopRecords.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/payment/PaymentSettlement.h"

namespace zv::CoveredRows {

inline constexpr const char* kShopPrefix = "shop:";

// The shop tab a subject names; 0 when none.
long long tabOf(const std::string& subject);
// Product id -> quantity the record was sent for.
std::map<std::string, long long> rowsOf(const platform::PaymentRecord& record);
// The goods a record of rows keeps: each row's id and the units paid.
std::vector<std::pair<std::string, long long>> goodsOf(const std::vector<Product>& rows);
// The tab's open records (oldest first) that name any of rows.
std::vector<platform::PaymentRecord> covering(long long tab, const std::vector<Product>& rows);
// True when an open record of the tab names the product.
bool isCovered(long long tab, const std::string& productId);
// Paid: each record's units leave its tab's cart (a row bought whole goes,
// one with units added since keeps those) in one transaction that marks
// them gone, and the records are closed; kept as paid when the cart cannot
// be changed, for the next settlement to try again. A record closed after
// an app ended between the two leaves the cart alone. Never inside a
// PaymentRecords::Batch: the marks go once the closing is on disk.
void settlePaid(const std::vector<platform::PaymentRecord>& records);
void settlePaid(const platform::PaymentRecord& record);
// What settlePaid's cart step takes of a record.
CartStore::PaidUnits paidUnitsOf(const platform::PaymentRecord& record);
// The records' part after the cart changed (removed) or could not (kept as paid).
void closePaid(const std::vector<platform::PaymentRecord>& records, bool removed);
// What the shop's PayPal gateway gives to ask about its payments with (the
// library's and Express Checkout's); nothing without one.
platform::SettlementAccess accessOf(const PaymentGW* paypal);

}  // namespace zv::CoveredRows
