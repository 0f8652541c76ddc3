// Whether a payment service's answer is about the order the app sent: the
// same total to the cent and the same currency. An answer naming another
// amount or currency is never taken for this order's payment.
#pragma once
#include <string>
#include <vector>

#include "platform/services/payment/ExpressCheckout.h"

namespace zv {

struct OrderMatch {
  OrderMatch() = delete;
  // Both are exact amounts of the same cents.
  static bool sameAmount(const std::string& a, const std::string& b);
  // The buyer's details name exactly the order sent: one payment, its
  // totals and currency and its items' amounts and quantities.
  static bool sameOrder(const platform::ExpressCheckoutPaymentDetails& sent, const std::string& currency,
                        const std::vector<platform::ExpressCheckoutPaymentDetails>& answered);
  // "2.75 USD": an amount as the buyer reads it in a message.
  static std::string shown(const std::string& amount, const std::string& currency);
};

}  // namespace zv
