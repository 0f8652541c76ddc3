/*
 * Tells whether one address lies at or below another by comparing scheme, host, effective port and
 * path in turn; an address that does not parse matches nothing.
 */
#include "features/shop/CheckoutAddress.h"

#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace zv {

bool CheckoutAddress::leadsTo(const std::string& url, const std::string& target) {
  auto address = platform::Url::parse(url);
  auto wanted = platform::Url::parse(target);
  if (!address || !wanted) return false;
  if (address->scheme != wanted->scheme) return false;
  if (!platform::equalsIgnoringAsciiCase(address->host, wanted->host)) return false;
  if (address->effectivePort() != wanted->effectivePort()) return false;
  const std::string path = platform::asciiLowercase(address->path);
  std::string prefix = platform::asciiLowercase(wanted->path);
  // A target path of "/" counts as none, so it takes every path on that host.
  if (prefix == "/") prefix.clear();
  if (prefix.empty()) return true;
  // "/view/buy" takes "/view/buy" and "/view/buy/...", not "/view/buyer".
  if (path.rfind(prefix, 0) != 0) return false;
  // Equal lengths are tested first, so the index past the prefix stays inside the path.
  return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

}  // namespace zv
