/*
 * Prices a cart in two passes over its rows: the first checks and counts the quantities, the
 * second multiplies each by its price and sums. Tax is taken once, from the finished sum. The
 * first failure met sets one flag and ends the pricing, so payable() must be asked before an
 * amount is used.
 */
#include "features/shop/ShopMoney.h"

#include <algorithm>

#include "platform/foundation/Value.h"

namespace zv {

long long ShopMoney::quantityOf(const Product& product) {
  long long quantity = platform::intFromText(product.quantity);
  return quantity < 1 ? 1 : quantity;
}

std::optional<long long> ShopMoney::typedQuantity(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  long long quantity = 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // The cap at every digit keeps a text of any length from overflowing: "123456" runs 1, 12,
    // 123, 1234, 10000, 10000.
    quantity = std::min(quantity * 10 + (text[i] - '0'), kMaxQuantity + 1);
  }
  if (quantity < 1) return std::nullopt;
  return quantity;
}

ShopMoney ShopMoney::forProducts(const std::vector<Product>& products, std::optional<long long> taxMillionths) {
  ShopMoney money;
  // Drops the amounts but keeps the units counted so far, which is every row unless a quantity
  // itself was refused.
  auto refuse = [&money](bool ShopMoney::*why) {
    ShopMoney none;
    none.units = money.units;
    none.*why = true;
    return none;
  };
  for (const auto& product : products) {
    const long long quantity = quantityOf(product);
    if (quantity > kMaxQuantity) return refuse(&ShopMoney::tooLarge);
    money.units += quantity;
  }
  for (const auto& product : products) {
    auto price = priceCents(product);
    if (!price) return refuse(&ShopMoney::notForSale);
    long long line = 0;
    if (__builtin_mul_overflow(*price, quantityOf(product), &line) ||
        __builtin_add_overflow(money.orderCents, line, &money.orderCents) || money.orderCents > kMaxCents)
      return refuse(&ShopMoney::tooLarge);
  }
  if (!taxMillionths) return refuse(&ShopMoney::noTaxRate);
  money.taxCents = Amount::ofRate(money.orderCents, *taxMillionths);
  if (money.totalCents() > kMaxCents) return refuse(&ShopMoney::tooLarge);
  return money;
}

}  // namespace zv
