// An amount of a payment as the buyer reads it in a message. (Whether a
// service's answer names the order sent is the payment settlement's:
// PaymentSettlement::sameAmount and sameOrder.)
#pragma once
#include <string>

namespace zv {

struct OrderMatch {
  OrderMatch() = delete;
  // "2.75 USD": an amount as the buyer reads it in a message.
  static std::string shown(const std::string& amount, const std::string& currency);
};

}  // namespace zv
