#include "features/shop/StoreHost.h"

#include <cctype>

namespace zv {

std::optional<std::string> StoreHost::httpsBase(const std::string& domain) {
  if (domain.empty() || domain.size() > 253) return std::nullopt;
  auto colon = domain.find(':');
  std::string host = domain.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '-' && c != '.') return std::nullopt;
  if (colon != std::string::npos) {
    std::string port = domain.substr(colon + 1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (unsigned char c : port)
      if (!std::isdigit(c)) return std::nullopt;
    // At most five digits get here, so stoi cannot overflow: 65535 passes, 65536 and 00000 do not.
    if (std::stoi(port) == 0 || std::stoi(port) > 65535) return std::nullopt;
  }
  return "https://" + domain;
}

}  // namespace zv
