#include "features/shop/OrderMatch.h"

#include "framework/helpers/Amount.h"

namespace zv {

bool OrderMatch::sameAmount(const std::string& a, const std::string& b) {
  auto first = Amount::cents(a), second = Amount::cents(b);
  return first && second && *first == *second;
}

bool OrderMatch::sameOrder(const platform::ExpressCheckoutPaymentDetails& sent, const std::string& currency,
                           const std::vector<platform::ExpressCheckoutPaymentDetails>& answered) {
  if (answered.size() != 1) return false;
  const auto& got = answered.front();
  if (got.currency != currency || !sameAmount(got.orderTotal, sent.orderTotal) ||
      !sameAmount(got.itemTotal, sent.itemTotal) || !sameAmount(got.taxTotal, sent.taxTotal) ||
      !sameAmount(got.shippingTotal.empty() ? "0" : got.shippingTotal, sent.shippingTotal) ||
      got.items.size() != sent.items.size())
    return false;
  for (std::size_t i = 0; i < sent.items.size(); ++i)
    if (!sameAmount(got.items[i].amount, sent.items[i].amount) || got.items[i].quantity != sent.items[i].quantity)
      return false;
  return true;
}

std::string OrderMatch::shown(const std::string& amount, const std::string& currency) {
  std::string text = amount.empty() ? "no amount" : amount;
  return currency.empty() ? text : text + " " + currency;
}

}  // namespace zv
