/*
 * Compares two addresses part by part, from scheme to path, and answers false at the first
 * mismatch or when either cannot be parsed.
 */
#include "platform/services/payment/CheckoutAddress.h"

#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace platform {

bool CheckoutAddress::leadsTo(const std::string& url, const std::string& target) {
  auto address = Url::parse(url);
  auto wanted = Url::parse(target);
  if (!address || !wanted) return false;
  if (address->scheme != wanted->scheme) return false;
  if (!equalsIgnoringAsciiCase(address->host, wanted->host)) return false;
  if (address->effectivePort() != wanted->effectivePort()) return false;
  const std::string path = asciiLowercase(address->path);
  std::string prefix = asciiLowercase(wanted->path);
  if (prefix == "/") prefix.clear();
  if (prefix.empty()) return true;
  // "/view/buy" takes "/view/buy" and "/view/buy/...", not "/view/buyer".
  if (path.rfind(prefix, 0) != 0) return false;
  // Past the size test path is longer than prefix, so the index is in range: "/view/buy" has 9
  // characters, and path[9] of "/view/buyer" is 'e'.
  return path.size() == prefix.size() || prefix.back() == '/' || path[prefix.size()] == '/';
}

}  // namespace platform
