#include "features/booking/BookingPaymentSettings.h"

namespace zv {

std::string BookingPaymentSettings::googleCheckoutConfirmationURL() const {
  if (!googleCheckoutSandbox) return googleCheckoutLiveConfirmationURL;
  return googleCheckoutSandboxHost.empty() ? "" : "https://" + googleCheckoutSandboxHost + "/checkout/confirmation";
}

BookingPaymentSettings& BookingPaymentSettings::shared() {
  static BookingPaymentSettings settings;
  return settings;
}

}  // namespace zv
