// Where a booking fee is paid: the PayPal library's environment, the Google
// Checkout hosts (live and sandbox, as "host[:port]") with the sandbox switch
// and the confirmation page, and the Authorize.Net endpoints per environment.
// They are build settings (the runner's payment service settings replace
// the addresses); empty hosts start no request. The merchants'
// ids and keys come from the content server at each payment and are never
// kept here.
#pragma once
#include <string>

#include "platform/services/payment/PayPal.h"

namespace zv {

struct BookingPaymentSettings {
  platform::PayPalEnvironment payPalEnvironment = platform::PayPalEnvironment::Live;
  // The services' own addresses unless the build settings name others.
  std::string googleCheckoutLiveHost = "checkout.google.com";
  std::string googleCheckoutSandboxHost = "sandbox.google.com";
  bool googleCheckoutSandbox = true;
  // The page a finished Google Checkout shows in the live environment (empty:
  // "https://<live host>/confirmation"); the sandbox's is
  // "https://<sandbox host>/checkout/confirmation".
  std::string googleCheckoutLiveConfirmationURL;
  bool authorizeNetProduction = false;
  std::string authorizeNetTestEndpoint = "https://apitest.authorize.net/xml/v1/request.api";
  std::string authorizeNetProductionEndpoint = "https://api.authorize.net/xml/v1/request.api";

  // The confirmation page of the environment in use.
  std::string googleCheckoutConfirmationURL() const;
  // Where the buy page places the order (and the service charges): beside
  // the confirmation page, ".../placeorder"; empty when that is unknown.
  std::string googleCheckoutPlaceOrderURL() const;
  std::string authorizeNetEndpoint() const {
    return authorizeNetProduction ? authorizeNetProductionEndpoint : authorizeNetTestEndpoint;
  }

  static BookingPaymentSettings& shared();
};

}  // namespace zv
