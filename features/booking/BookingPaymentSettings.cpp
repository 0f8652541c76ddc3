/*
 * Works the Google Checkout addresses out from the settings on each call, so a changed host or
 * switch takes effect at once.
 */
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

std::string BookingPaymentSettings::googleCheckoutPlaceOrderURL() const {
  static const std::string kPage = "/confirmation";
  std::string confirmation = googleCheckoutConfirmationURL();
  // The size test comes first: for a shorter or empty address the unsigned subtraction would wrap.
  if (confirmation.size() < kPage.size() || confirmation.compare(confirmation.size() - kPage.size(), kPage.size(), kPage))
    return "";
  return confirmation.substr(0, confirmation.size() - kPage.size()) + "/placeorder";
}

BookingPaymentSettings& BookingPaymentSettings::shared() {
  static BookingPaymentSettings settings;
  return settings;
}

}  // namespace zv
