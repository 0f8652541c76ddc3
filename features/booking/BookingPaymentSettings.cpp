#include "features/booking/BookingPaymentSettings.h"

namespace zv {

std::string BookingPaymentSettings::googleCheckoutConfirmationURL() const {
  if (!googleCheckoutSandbox) {
    if (!googleCheckoutLiveConfirmationURL.empty() || googleCheckoutLiveHost.empty())
      return googleCheckoutLiveConfirmationURL;
    return "https://" + googleCheckoutLiveHost + "/confirmation";
  }
  return googleCheckoutSandboxHost.empty() ? "" : "https://" + googleCheckoutSandboxHost + "/checkout/confirmation";
}

BookingPaymentSettings& BookingPaymentSettings::shared() {
  static BookingPaymentSettings settings;
  return settings;
}

}  // namespace zv
