// PayPal library payments of the shop whose answer is not known, by shop tab
// and cart, kept in user defaults: leaving the review or quitting must not
// turn the next Pay for the same cart into a second payment. An entry goes
// once the service has said paid or not. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"

namespace zv {

struct NotKnownPayments {
  static constexpr const char* kDefaultsKey = "shop_payments_not_known";
  // The pay key kept for this tab's cart; empty when none.
  static std::string find(long long tabId, const std::string& cart);
  static void keep(long long tabId, const std::string& cart, const std::string& payKey);
  static void forget(long long tabId, const std::string& payKey);
  // What makes two carts the same order: their rows (id and quantity) and total.
  static std::string cartOf(const std::vector<Product>& rows, long long totalCents);
};

}  // namespace zv
