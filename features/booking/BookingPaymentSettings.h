// Where a booking fee is paid: the PayPal library's environment, the Google
// Checkout hosts (live and sandbox, as "host[:port]") with the sandbox switch
// and the confirmation page, and the Authorize.Net endpoints per environment.
// They are build settings: empty hosts start no request. The merchants'
// ids and keys come from the content server at each payment and are never
// kept here.
#pragma once
#include <string>

#include "platform/services/payment/PayPal.h"

namespace zv {

struct BookingPaymentSettings {
  platform::PayPalEnvironment payPalEnvironment = platform::PayPalEnvironment::Live;
  std::string googleCheckoutLiveHost;
  std::string googleCheckoutSandboxHost;
  bool googleCheckoutSandbox = true;
  // The page a finished Google Checkout shows in the live environment; the
  // sandbox's is "https://<sandbox host>/checkout/confirmation".
  std::string googleCheckoutLiveConfirmationURL;
  bool authorizeNetProduction = false;
  std::string authorizeNetTestEndpoint;
  std::string authorizeNetProductionEndpoint;

  // The confirmation page of the environment in use.
  std::string googleCheckoutConfirmationURL() const;
  std::string authorizeNetEndpoint() const {
    return authorizeNetProduction ? authorizeNetProductionEndpoint : authorizeNetTestEndpoint;
  }

  static BookingPaymentSettings& shared();
};

}  // namespace zv
