/*
 * Keeps one list of entries, each with a tab_id, a cart text and a pay_key, under a single
 * defaults key. Every change reads the whole list, builds a new one without the matching entries
 * and writes it back at once. The cart text from cartOf is what find and keep compare.
 */
#include "features/shop/NotKnownPayments.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace zv {

using platform::Value;

namespace {

// A missing value or one of another type counts as an empty list.
Value kept() {
  Value list = platform::UserDefaults::standard().objectForKey(NotKnownPayments::kDefaultsKey);
  return list.is_array() ? list : Value::array();
}

void store(const Value& list) {
  auto& defaults = platform::UserDefaults::standard();
  if (list.empty())
    defaults.removeObjectForKey(NotKnownPayments::kDefaultsKey);
  else
    defaults.setObject(NotKnownPayments::kDefaultsKey, list);
  // A payment that may have been made is on disk before anything else happens.
  defaults.synchronize();
}

bool isEntry(const Value& entry, long long tabId, const char* field, const std::string& value) {
  return entry.is_object() && platform::intValue(entry, "tab_id") == tabId &&
         platform::stringValue(entry, field) == value;
}

// The kept entries but the tab's one whose field holds value.
Value without(long long tabId, const char* field, const std::string& value) {
  Value list = Value::array();
  for (const auto& entry : kept())
    if (!isEntry(entry, tabId, field, value)) list.push_back(entry);
  return list;
}

}  // namespace

std::string NotKnownPayments::find(long long tabId, const std::string& cart) {
  for (const auto& entry : kept())
    if (isEntry(entry, tabId, "cart", cart)) return platform::stringValue(entry, "pay_key");
  return "";
}

// Replaces the entry of the same tab and cart, so find meets one at most. An empty key is not
// stored, since find returns empty for none.
void NotKnownPayments::keep(long long tabId, const std::string& cart, const std::string& payKey) {
  if (payKey.empty()) return;
  Value list = without(tabId, "cart", cart);
  list.push_back(Value{{"tab_id", tabId}, {"cart", cart}, {"pay_key", payKey}});
  store(list);
}

void NotKnownPayments::forget(long long tabId, const std::string& payKey) {
  store(without(tabId, "pay_key", payKey));
}

// Row order counts. Id 1 times 2 and id 2 times 3 at 880 cents give 1x2;2x3;880.
std::string NotKnownPayments::cartOf(const std::vector<Product>& rows, long long totalCents) {
  std::string cart;
  for (const auto& row : rows) cart += row.Id + "x" + std::to_string(platform::intFromText(row.quantity)) + ";";
  return cart + std::to_string(totalCents);
}

}  // namespace zv
