// The outside stores' addresses: a store record's Domain is taken only as a
// host name (letters, digits, "-" and ".", and a ":port"), never as a
// scheme, path, user or anything with spaces, so a record cannot send the
// merchant's credentials elsewhere. Credentials go only over https, whose
// peer the connection always verifies.
#pragma once
#include <optional>
#include <string>

namespace zv {

class StoreHost {
 public:
  StoreHost() = delete;
  // "https://<domain>" for a usable host name, else nullopt.
  static std::optional<std::string> httpsBase(const std::string& domain);
};

}  // namespace zv
