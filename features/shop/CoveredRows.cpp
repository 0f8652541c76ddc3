/*
 * Links payment records to the cart rows they pay for, and finishes those records once paid. A
 * record's rows come from its goods list or, when that is empty, from the text of its subject; the
 * lookups and the settling both build on that one reading. Settling changes the cart first and the
 * records after it, so a record is closed only when its units have left the cart.
 */
#include "features/shop/CoveredRows.h"

#include "features/shop/CartStore.h"
#include "platform/foundation/Value.h"

namespace zv::CoveredRows {

namespace {

// The cart part of a shop subject: after "shop:<tab>:".
std::string cartPart(const std::string& subject) {
  if (subject.rfind(kShopPrefix, 0) != 0) return {};
  auto colon = subject.find(':', std::string(kShopPrefix).size());
  return colon == std::string::npos ? std::string() : subject.substr(colon + 1);
}

}  // namespace

long long tabOf(const std::string& subject) {
  return subject.rfind(kShopPrefix, 0) == 0 ? platform::intFromText(subject.substr(std::string(kShopPrefix).size()))
                                            : 0;
}

std::map<std::string, long long> rowsOf(const platform::PaymentRecord& record) {
  std::map<std::string, long long> rows;
  if (!record.goods.empty()) {
    // Units are added up, so an id listed twice with 1 and 2 counts as 3.
    for (const auto& [id, units] : record.goods) rows[id] += units;
    return rows;
  }
  const std::string cart = cartPart(record.subject);
  std::size_t from = 0;
  // Every ";"-ended piece is a row; what follows the last is the total.
  for (auto end = cart.find(';'); end != std::string::npos; from = end + 1, end = cart.find(';', from)) {
    const std::string piece = cart.substr(from, end - from);
    // The last "x" splits id from units, so an id may hold an "x" itself: "box1x2" gives "box1"
    // with 2 units.
    const auto x = piece.rfind('x');
    if (x == std::string::npos) continue;
    rows[piece.substr(0, x)] += platform::intFromText(piece.substr(x + 1));
  }
  return rows;
}

std::vector<std::pair<std::string, long long>> goodsOf(const std::vector<Product>& rows) {
  std::vector<std::pair<std::string, long long>> goods;
  for (const auto& row : rows) goods.emplace_back(row.Id, platform::intFromText(row.quantity));
  return goods;
}

std::vector<platform::PaymentRecord> covering(long long tab, const std::vector<Product>& rows) {
  std::vector<platform::PaymentRecord> found;
  // The closing colon keeps tab 1 from matching the records of tab 12.
  for (auto& record : platform::PaymentRecords::openWithPrefix(kShopPrefix + std::to_string(tab) + ":")) {
    const auto guarded = rowsOf(record);
    for (const auto& row : rows)
      if (guarded.count(row.Id)) {
        // The record is moved out at its first shared row, so the loop must stop here; this also
        // lists it once however many rows it shares.
        found.push_back(std::move(record));
        break;
      }
  }
  return found;
}

bool isCovered(long long tab, const std::string& productId) {
  Product row;
  row.Id = productId;
  // Only the id is compared, so the row needs no quantity.
  return !covering(tab, {row}).empty();
}

CartStore::PaidUnits paidUnitsOf(const platform::PaymentRecord& record) {
  return {record.id, tabOf(record.subject), rowsOf(record)};
}

void closePaid(const std::vector<platform::PaymentRecord>& records, bool removed) {
  platform::PaymentRecords::Batch batch;
  for (const auto& record : records) {
    // When the units could not be removed, the record is kept and marked Paid instead of closed.
    if (removed)
      platform::PaymentRecords::close(record.id);
    else
      platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
  }
}

void settlePaid(const std::vector<platform::PaymentRecord>& records) {
  std::vector<CartStore::PaidUnits> paid;
  paid.reserve(records.size());
  for (const auto& record : records) paid.push_back(paidUnitsOf(record));
  // One call covers all the records, so a single result decides how they all end.
  const bool removed = CartStore::removePaidUnits(paid);
  closePaid(records, removed);
  if (!removed) return;
  std::vector<std::string> closed;
  for (const auto& record : records) closed.push_back(record.id);
  // Runs last, after the records are closed, and is skipped when the removal failed.
  CartStore::forgetUnitsRemoved(closed);
}

void settlePaid(const platform::PaymentRecord& record) { settlePaid(std::vector{record}); }

platform::SettlementAccess accessOf(const PaymentGW* paypal) {
  platform::SettlementAccess access;
  // Without a gateway the access keeps its defaults.
  if (!paypal) return access;
  access.appId = paypal->pgateway_applicationID;
  access.libraryEnvironment = platform::PayPalEnvironment::Live;
  access.username = paypal->pgateway_username;
  access.password = paypal->pgateway_password;
  access.signature = paypal->pgateway_signature;
  access.currency = paypal->currency_code;
  return access;
}

}  // namespace zv::CoveredRows
