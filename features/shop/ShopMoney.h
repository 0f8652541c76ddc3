// The order's amounts in whole cents: each price text read as an exact
// decimal, multiplied by its quantity, and the tax rounded half up once, so
// what is shown is what is sent to payment.
#pragma once
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"

namespace zv {

struct ShopMoney {
  long long orderCents = 0;
  long long taxCents = 0;
  long long shippingCents = 0;
  long long totalCents() const { return orderCents + taxCents + shippingCents; }

  // Sum of price x quantity over the rows (a quantity below 1 counts as 1,
  // as a row always holds one unit at least), and the tax at taxRate.
  static ShopMoney forProducts(const std::vector<Product>& products, float taxRate);
  // A price text's cents: its leading decimal number, half a cent up.
  static long long centsOf(const std::string& price);
  // "8.80": the amount with two decimals.
  static std::string decimal(long long cents);
};

}  // namespace zv
