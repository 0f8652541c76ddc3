/*
 * Carries the payment addresses of the build settings into the process-wide endpoints of the
 * payment clients, the booking settings and the shop's checkout.
 */
#include "cmd/zembravaru/PaymentServices.h"

#include "features/booking/BookingPaymentSettings.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"

namespace zvdemo {

void applyPaymentServices(const zv::BuildSettings& settings) {
  for (auto environment : {platform::PayPalEnvironment::Live, platform::PayPalEnvironment::Sandbox}) {
    // Read, changed and written back, so a field without a setting keeps its present value. The
    // test is whether the optional is set, not whether it has text: an address set to empty still
    // replaces the old one.
    auto express = platform::ExpressCheckout::endpoints(environment);
    if (settings.expressCheckoutURL) express.api = *settings.expressCheckoutURL;
    if (settings.payPalPagesURL) express.web = *settings.payPalPagesURL;
    platform::ExpressCheckout::setEndpoints(environment, express);
    auto library = platform::PayPal::endpoints(environment);
    if (settings.payPalPaymentsURL) library.api = *settings.payPalPaymentsURL;
    if (settings.payPalPagesURL) library.pages = *settings.payPalPagesURL;
    platform::PayPal::setEndpoints(environment, library);
  }
  auto& booking = zv::BookingPaymentSettings::shared();
  // Test and production get the same address, so the override holds whichever mode a booking uses.
  if (settings.cardGatewayURL) booking.authorizeNetTestEndpoint = booking.authorizeNetProductionEndpoint = *settings.cardGatewayURL;
  if (settings.googleCheckoutHost) {
    zv::GoogleCheckoutViewController::setCheckoutHost(*settings.googleCheckoutHost);
    booking.googleCheckoutLiveHost = booking.googleCheckoutSandboxHost = *settings.googleCheckoutHost;
  }
}

}  // namespace zvdemo
