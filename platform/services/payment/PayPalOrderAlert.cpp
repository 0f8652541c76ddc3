/*
 * Builds the alerts a buyer sees when a PayPal payment does not end in success. Each text passes
 * through PayPal::text at the moment of use, so the alerts follow the current text lookup, and a
 * tap is recognised by comparing translated texts again.
 */
#include "platform/services/payment/PayPalOrderAlert.h"

#include <memory>

#include "platform/ui/AlertView.h"

namespace platform {

void PayPalOrderAlert::showNotKnown(const std::shared_ptr<AlertViewDelegate>& delegate) {
  std::make_shared<AlertView>(PayPal::text(kNotKnownTitle), PayPal::text(kNotKnownMessage), delegate, PayPal::text("OK"),
                              std::vector<std::string>{PayPal::text(kCheckButton)})
      ->show();
}

void PayPalOrderAlert::showNotRecorded() {
  std::make_shared<AlertView>(PayPal::text(kNotRecordedTitle), PayPal::text(kNotRecordedMessage), nullptr,
                              PayPal::text("OK"))
      ->show();
}

bool PayPalOrderAlert::isCheck(const AlertView& alert, int buttonIndex) {
  // The title is compared too, so a "Check" button on another alert does not match. The lookup
  // must still give the same texts as when the alert was shown.
  return alert.title == PayPal::text(kNotKnownTitle) && alert.buttonTitleAtIndex(buttonIndex) == PayPal::text(kCheckButton);
}

void PayPalOrderAlert::show(PayPalPaymentStatus status, const std::string& payButton) {
  if (status != PayPalPaymentStatus::Failed && status != PayPalPaymentStatus::Canceled) return;
  const bool failed = status == PayPalPaymentStatus::Failed;
  // The message names the pay button as the buyer reads it, in the buyer's language.
  std::string message = PayPal::text(failed ? kFailedMessage : kCanceledMessage);
  const std::string named = PayPal::text(kPayButton);
  const std::string shown = payButton == kPayButton ? named : payButton;
  // With payButton "Buy now", the English text ends: Touch "Buy now" to try again. A translation
  // that lacks the translated caption stays unchanged.
  if (auto at = message.find(named); at != std::string::npos) message.replace(at, named.size(), shown);
  std::make_shared<AlertView>(PayPal::text(failed ? kFailedTitle : kCanceledTitle), message, nullptr, PayPal::text("OK"))
      ->show();
}

}  // namespace platform
