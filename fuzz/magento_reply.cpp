// The catalogue proxy's XML replies read as categories and as products: no
// crash, no hang, and every finite price read has two decimals.
#include <cstdint>
#include <string>

#include "features/shop/MagentoCatalog.h"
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
    const auto dot = p.Price.find('.');
    // A price past a double's range reads as "inf" (the shop's money text, left as it is).
    const bool finite = p.Price.find_first_of("in") == std::string::npos;
    ZV_FUZZ_CHECK(p.Price.empty() || !finite || (dot != std::string::npos && p.Price.size() - dot == 3), p.Price);
  }
  (void)categories;
  zvfuzz::forgetLog();
  return 0;
}
