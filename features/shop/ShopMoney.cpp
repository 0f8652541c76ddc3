#include "features/shop/ShopMoney.h"

#include "platform/foundation/Value.h"

namespace zv {

long long ShopMoney::quantityOf(const Product& product) {
  long long quantity = platform::intFromText(product.quantity);
  return quantity < 1 ? 1 : quantity;
}

ShopMoney ShopMoney::forProducts(const std::vector<Product>& products, std::optional<long long> taxMillionths) {
  ShopMoney money;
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
