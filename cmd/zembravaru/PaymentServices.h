// The payment services the app pays through, pointed at the build settings'
// addresses: Express Checkout's merchant API, PayPal's approval pages, the
// payment library's service, the card gateway and the Google Checkout host.
// An address set replaces the service's own in every environment; one not
// set leaves the service's own (the clients' defaults).
#pragma once
#include "framework/settings/BuildSettings.h"

namespace zvdemo {

void applyPaymentServices(const zv::BuildSettings& settings);

}  // namespace zvdemo
