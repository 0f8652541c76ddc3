#include "platform/services/payment/PayPalOrderAlert.h"

#include <memory>

#include "platform/ui/AlertView.h"

namespace platform {

void PayPalOrderAlert::show(PayPalPaymentStatus status) {
  if (status == PayPalPaymentStatus::NotKnown) {
    std::make_shared<AlertView>(kNotKnownTitle, PayPal::kNotKnownText, nullptr, "OK")->show();
    return;
  }
  if (status != PayPalPaymentStatus::Failed && status != PayPalPaymentStatus::Canceled) return;
  const bool failed = status == PayPalPaymentStatus::Failed;
  std::make_shared<AlertView>(failed ? kFailedTitle : kCanceledTitle, failed ? kFailedMessage : kCanceledMessage,
                              nullptr, "OK")
      ->show();
}

}  // namespace platform
