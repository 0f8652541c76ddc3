#include "platform/services/payment/PayPalOrderAlert.h"

#include <memory>
#include <string_view>

#include "platform/ui/AlertView.h"

namespace platform {

void PayPalOrderAlert::showNotKnown(const std::shared_ptr<AlertViewDelegate>& delegate) {
  std::make_shared<AlertView>(kNotKnownTitle, kNotKnownMessage, delegate, "OK", std::vector<std::string>{kCheckButton})
      ->show();
}

void PayPalOrderAlert::showNotRecorded() {
  std::make_shared<AlertView>(kNotRecordedTitle, kNotRecordedMessage, nullptr, "OK")->show();
}

bool PayPalOrderAlert::isCheck(const AlertView& alert, int buttonIndex) {
  return alert.title == kNotKnownTitle && alert.buttonTitleAtIndex(buttonIndex) == kCheckButton;
}

void PayPalOrderAlert::checkNotKnown(const std::string& payKey, const std::shared_ptr<AlertViewDelegate>& asker,
                                     std::function<void(bool paid)> known) {
  std::weak_ptr<AlertViewDelegate> weak = asker;
  const bool asked = PayPal::getPayPalInst().lookUpPayment(payKey, [weak, known](PayPalPaymentStatus outcome) {
    auto delegate = weak.lock();
    if (!delegate) return;
    if (outcome == PayPalPaymentStatus::NotKnown) {
      showNotKnown(delegate);
      return;
    }
    if (outcome != PayPalPaymentStatus::Succeeded) show(PayPalPaymentStatus::Failed);
    known(outcome == PayPalPaymentStatus::Succeeded);
  });
  if (!asked) showNotKnown(asker);
}

void PayPalOrderAlert::show(PayPalPaymentStatus status, const std::string& payButton) {
  if (status != PayPalPaymentStatus::Failed && status != PayPalPaymentStatus::Canceled) return;
  const bool failed = status == PayPalPaymentStatus::Failed;
  std::string message = failed ? kFailedMessage : kCanceledMessage;
  const std::string_view named = kPayButton;
  if (auto at = message.find(named); at != std::string::npos) message.replace(at, named.size(), payButton);
  std::make_shared<AlertView>(failed ? kFailedTitle : kCanceledTitle, message, nullptr, "OK")->show();
}

}  // namespace platform
