#include "features/shop/ShopMoney.h"

#include <cctype>
#include <cmath>

#include "platform/foundation/Value.h"

namespace zv {

long long ShopMoney::centsOf(const std::string& price) {
  std::size_t i = 0;
  while (i < price.size() && std::isspace(static_cast<unsigned char>(price[i]))) ++i;
  bool negative = false;
  if (i < price.size() && (price[i] == '-' || price[i] == '+')) negative = price[i++] == '-';
  long long whole = 0;
  bool digits = false;
  while (i < price.size() && std::isdigit(static_cast<unsigned char>(price[i]))) {
    if (whole < 100000000000LL) whole = whole * 10 + (price[i] - '0');
    ++i;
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
  long long cents = whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
  return negative ? -cents : cents;
}

ShopMoney ShopMoney::forProducts(const std::vector<Product>& products, float taxRate) {
  ShopMoney money;
  for (const auto& product : products) {
    long long quantity = platform::intFromText(product.quantity);
    money.orderCents += centsOf(product.Price) * (quantity < 1 ? 1 : quantity);
  }
  // The rate is a percent / 100 kept as a float: read back to six places so
  // 0.1f is a tenth, then the tax is rounded half up once.
  double rate = std::round(static_cast<double>(taxRate) * 1e6) / 1e6;
  double tax = static_cast<double>(money.orderCents) * rate;
  money.taxCents = static_cast<long long>(std::floor(tax + 0.5 + 1e-9));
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
