// The order's amounts in whole cents: each price text read as an exact
// decimal, multiplied by its quantity, and the tax rounded half up once, so
// what is shown is what is sent to payment.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"

namespace zv {

struct ShopMoney {
  // The most units a cart row holds, and the largest amount an order can
  // come to (9 999 999 999.99): beyond them an order is refused, never
  // wrapped round or rounded.
  static constexpr long long kMaxQuantity = 9999;
  static constexpr long long kMaxCents = 999999999999LL;
  static constexpr const char* kTooLargeTitle = "Amount too large";
  static constexpr const char* kTooLargeMessage =
      "This order comes to more than can be paid at once. Lower a quantity and try again.";
  static constexpr const char* kQuantityMessage = "A cart row holds at most 9999 units.";

  long long orderCents = 0;
  long long taxCents = 0;
  long long shippingCents = 0;
  // Set when a quantity, a price or a sum is beyond the bounds: the amounts
  // are then 0 and the order cannot be paid.
  bool tooLarge = false;
  long long totalCents() const { return orderCents + taxCents + shippingCents; }

  // Sum of price x quantity over the rows (a quantity below 1 counts as 1,
  // as a row always holds one unit at least), and the tax at taxRate.
  static ShopMoney forProducts(const std::vector<Product>& products, float taxRate);
  // A price text's cents: its leading decimal number, half a cent up;
  // nullopt beyond kMaxCents.
  static std::optional<long long> boundedCentsOf(const std::string& price);
  // The same, 0 when beyond the bound.
  static long long centsOf(const std::string& price);
  // "8.80": the amount with two decimals.
  static std::string decimal(long long cents);
};

}  // namespace zv
