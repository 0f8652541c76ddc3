// What a paying screen tells the buyer when a PayPal payment ends unpaid,
// failed or canceled. The texts send the buyer back to the library's pay
// button ("Pay with PayPal"), so they live beside it, one copy for every
// screen that takes PayPal payments.
#pragma once
#include "platform/services/payment/PayPal.h"

namespace platform {

struct PayPalOrderAlert {
  static constexpr const char* kCanceledTitle = "Order canceled";
  static constexpr const char* kCanceledMessage = "You canceled your order. Touch \"Pay with PayPal\" to try again.";
  static constexpr const char* kFailedTitle = "Order failed";
  static constexpr const char* kFailedMessage = "Your order failed. Touch \"Pay with PayPal\" to try again.";
  // A payment whose answer was lost may have been made: no invitation to pay again.
  static constexpr const char* kNotKnownTitle = "Payment not known";

  // Shows the alert of a failed, a canceled or a not known payment (button
  // "OK"); any other status shows nothing.
  static void show(PayPalPaymentStatus status);
};

}  // namespace platform
