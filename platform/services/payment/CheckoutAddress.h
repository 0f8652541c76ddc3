// Whether an address a web view is about to load is one the checkout steps
// act on (the payment service's return and cancel markers, the checkout
// service's buy and confirmation pages): same scheme, same host in any
// letter case, the same port (the scheme's default written or not) and a
// path under the target's. A marker that appears only inside another
// address (in its query, say) is not it.
#pragma once
#include <string>

namespace platform {

struct CheckoutAddress {
  static bool leadsTo(const std::string& url, const std::string& target);
};

}  // namespace platform
