// The order's amounts in whole cents: each price text read as an exact
// decimal, multiplied by its quantity, and the tax rounded half up once, so
// what is shown is what is sent to payment.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"
#include "framework/helpers/Amount.h"

namespace zv {

struct ShopMoney {
  // The most units a cart row holds, and the largest amount an order can
  // come to (9 999 999 999.99): beyond them an order is refused, never
  // wrapped round or rounded.
  static constexpr long long kMaxQuantity = 9999;
  static constexpr long long kMaxCents = Amount::kMaxCents;
  static constexpr const char* kTooLargeTitle = "Amount too large";
  static constexpr const char* kTooLargeMessage =
      "This order comes to more than can be paid at once. Lower a quantity and try again.";
  static constexpr const char* kQuantityMessage = "A cart row holds at most 9999 units.";
  static constexpr const char* kQuantityNotValidTitle = "Quantity not valid";
  static constexpr const char* kQuantityNotValidMessage = "Enter a whole number of items, 1 or more.";
  // A product whose price is not an exact amount above zero.
  static constexpr const char* kNotForSale = "Not for sale";
  static constexpr const char* kNotForSaleMessage =
      "This item has no price it can be sold at, so it cannot be added to the cart.";
  static constexpr const char* kCannotPayTitle = "Cannot be paid";
  static constexpr const char* kNotForSaleInCartMessage =
      "An item in the cart has no price it can be sold at. Remove it to pay for the rest.";
  static constexpr const char* kNoTaxRateMessage =
      "The shop's sales tax could not be read, so the order cannot be priced. Try again later.";

  long long orderCents = 0;
  long long taxCents = 0;
  long long shippingCents = 0;
  // The number of units over the rows.
  long long units = 0;
  // Set when a quantity, a price or a sum is beyond the bounds: the amounts
  // are then 0 and the order cannot be paid.
  bool tooLarge = false;
  // Set when a row's price is not for sale, or the tax rate could not be
  // read: the amounts are then 0 and the order cannot be paid.
  bool notForSale = false;
  bool noTaxRate = false;
  bool payable() const { return !tooLarge && !notForSale && !noTaxRate; }
  long long totalCents() const { return orderCents + taxCents + shippingCents; }

  // Sum of price x quantity over the rows (a quantity below 1 counts as 1,
  // as a row always holds one unit at least), and the tax at the rate in
  // millionths (none: the rate could not be read).
  static ShopMoney forProducts(const std::vector<Product>& products, std::optional<long long> taxMillionths);
  // The unit price a product sells at; none when it is not for sale.
  static std::optional<long long> priceCents(const Product& product) { return Amount::positiveCents(product.Price); }
  // A row's units as counted in the order.
  static long long quantityOf(const Product& product);
  // A quantity as typed: digits alone (blanks around them allowed) naming 1
  // or more; a number too long to hold reads as one above kMaxQuantity.
  // None for anything else ("", "0", "-5", "1.5", "abc").
  static std::optional<long long> typedQuantity(const std::string& text);
  // "8.80": the amount with two decimals.
  static std::string decimal(long long cents) { return Amount::text(cents); }
};

}  // namespace zv
