#include "features/shop/ShopMoney.h"

#include <cctype>
#include <cmath>

#include "platform/foundation/Value.h"

namespace zv {

std::optional<long long> ShopMoney::boundedCentsOf(const std::string& price) {
  std::size_t i = 0;
  while (i < price.size() && std::isspace(static_cast<unsigned char>(price[i]))) ++i;
  bool negative = false;
  if (i < price.size() && (price[i] == '-' || price[i] == '+')) negative = price[i++] == '-';
  long long whole = 0;
  bool digits = false;
  for (; i < price.size() && std::isdigit(static_cast<unsigned char>(price[i])); ++i) {
    // Leading digits beyond the bound make no amount that can be paid.
    if (whole > kMaxCents / 100) return std::nullopt;
    whole = whole * 10 + (price[i] - '0');
    digits = true;
  }
  int fraction[3] = {0, 0, 0};
  if (i < price.size() && price[i] == '.') {
    ++i;
    for (int d = 0; i < price.size() && std::isdigit(static_cast<unsigned char>(price[i])); ++i, ++d) {
      if (d < 3) fraction[d] = price[i] - '0';
      digits = true;
    }
  }
  if (!digits) return 0;
  if (whole > kMaxCents / 100) return std::nullopt;
  long long cents = whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
  if (cents > kMaxCents) return std::nullopt;
  return negative ? -cents : cents;
}

long long ShopMoney::centsOf(const std::string& price) { return boundedCentsOf(price).value_or(0); }

ShopMoney ShopMoney::forProducts(const std::vector<Product>& products, float taxRate) {
  ShopMoney money;
  auto refuse = [] {
    ShopMoney none;
    none.tooLarge = true;
    return none;
  };
  for (const auto& product : products) {
    long long quantity = platform::intFromText(product.quantity);
    if (quantity < 1) quantity = 1;
    auto price = boundedCentsOf(product.Price);
    if (quantity > kMaxQuantity || !price) return refuse();
    long long line = 0;
    if (__builtin_mul_overflow(*price, quantity, &line) ||
        __builtin_add_overflow(money.orderCents, line, &money.orderCents) || money.orderCents > kMaxCents ||
        money.orderCents < -kMaxCents)
      return refuse();
  }
  // The rate is a percent / 100 kept as a float: read back to six places so
  // 0.1f is a tenth, then the tax is rounded half up once.
  double rate = std::round(static_cast<double>(taxRate) * 1e6) / 1e6;
  double tax = std::floor(static_cast<double>(money.orderCents) * rate + 0.5 + 1e-9);
  if (!(std::fabs(tax) <= static_cast<double>(kMaxCents))) return refuse();
  money.taxCents = static_cast<long long>(tax);
  if (money.totalCents() > kMaxCents || money.totalCents() < -kMaxCents) return refuse();
  return money;
}

std::string ShopMoney::decimal(long long cents) {
  std::string sign = cents < 0 ? "-" : "";
  long long magnitude = cents < 0 ? -cents : cents;
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return sign + std::to_string(magnitude / 100) + "." + fraction;
}

}  // namespace zv
