// What a paying screen tells the buyer when a PayPal payment ends unpaid,
// failed or canceled. The texts send the buyer back to the library's pay
// button ("Pay with PayPal"), so they live beside it, one copy for every
// screen that takes PayPal payments.
#pragma once
#include <memory>
#include <string>

#include "platform/services/payment/PayPal.h"
#include "platform/ui/AlertViewDelegate.h"

namespace platform {

struct PayPalOrderAlert {
  static constexpr const char* kCanceledTitle = "Order canceled";
  static constexpr const char* kCanceledMessage = "You canceled your order. Touch \"Pay with PayPal\" to try again.";
  static constexpr const char* kFailedTitle = "Order failed";
  static constexpr const char* kFailedMessage = "Your order failed. Touch \"Pay with PayPal\" to try again.";
  // A payment whose answer was lost may have been made: no invitation to pay
  // again, but a way to ask the service later.
  static constexpr const char* kNotKnownTitle = "Payment not known";
  static constexpr const char* kNotKnownMessage =
      "PayPal has not confirmed whether your payment went through. Do not pay again: tap Check to ask PayPal.";
  static constexpr const char* kCheckButton = "Check";

  // Shows the alert of a failed or a canceled payment (button "OK"); any
  // other status shows nothing. payButton is the caption of the button the
  // buyer paid with, which the message sends them back to.
  static void show(PayPalPaymentStatus status, const std::string& payButton = kPayButton);
  static constexpr const char* kPayButton = "Pay with PayPal";
  // The alert of a payment not known, with "OK" and "Check"; the delegate
  // hears the tap (isCheck tells which).
  static void showNotKnown(const std::shared_ptr<AlertViewDelegate>& delegate);
  static bool isCheck(const AlertView& alert, int buttonIndex);
  // A payment that could not be put on record first is not sent at all:
  // nothing was charged, and the buyer hears so (button "OK").
  static constexpr const char* kNotRecordedTitle = "Payment not sent";
  static constexpr const char* kNotRecordedMessage =
      "This payment could not be recorded on this device, so it was not sent. Nothing was charged.";
  static void showNotRecorded();
};

}  // namespace platform
