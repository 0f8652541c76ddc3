// The catalogue proxy's XML replies read as categories and as products: no
// crash, no hang, every price that is an exact amount reads with two
// decimals (any other stays as sent: not for sale), and no name or
// description has more characters than the reply has bytes (a declared
// entity would make it so).
#include <cstdint>
#include <string>

#include "features/shop/MagentoCatalog.h"
#include "framework/helpers/Amount.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  const auto categories = zv::MagentoCategory::categoriesFromReply(body);
  const auto products = zv::MagentoProducts::productsFromReply(body);
  for (const auto& p : products) {
    ZV_FUZZ_CHECK(zvfuzz::characters(p.Name) <= body.size() && zvfuzz::characters(p.Description) <= body.size(), body);
    // An exact amount reads with two decimals; any other price stays as sent (not for sale).
    const auto cents = zv::Amount::cents(p.Price);
    ZV_FUZZ_CHECK(!cents || zv::Amount::text(*cents) == p.Price, p.Price);
  }
  (void)categories;
  zvfuzz::forgetLog();
  return 0;
}
