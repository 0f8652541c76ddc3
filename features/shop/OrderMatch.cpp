/*
 * Joins amount and currency with a space, wording an empty amount and omitting an empty currency.
 */
#include "features/shop/OrderMatch.h"

namespace zv {

std::string OrderMatch::shown(const std::string& amount, const std::string& currency) {
  std::string text = amount.empty() ? "no amount" : amount;
  return currency.empty() ? text : text + " " + currency;
}

}  // namespace zv
