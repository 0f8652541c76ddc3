// A store export as the shop reads it, prepared and parsed into its three
// lists: no crash, no hang, no runaway memory (a document declaring
// entities is refused before any is expanded), and the lists agree: every
// product has its featured record, and every category comes from a product.
#include <cstdint>
#include <set>
#include <string>

#include "features/shop/VolusionCatalog.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = zv::VolusionExport::prepare(std::string(zvfuzz::text(data, size)));
  const auto categories = zv::VolusionExport::categories(text);
  const auto products = zv::VolusionExport::products(text);
  const auto featured = zv::VolusionExport::featured(text);
  ZV_FUZZ_CHECK(products.size() == featured.size(), text);
  ZV_FUZZ_CHECK(categories.size() <= products.size(), text);
  for (std::size_t i = 0; i < products.size(); ++i) {
    ZV_FUZZ_CHECK(products[i].Id == featured[i].Id && products[i].Image == featured[i].Image, text);
    // Whatever an element's text, it is no longer than the export itself.
    ZV_FUZZ_CHECK(products[i].Name.size() <= text.size() && products[i].Description.size() <= text.size(), text);
  }
  std::set<std::string> named;
  for (const auto& c : categories)
    if (!c.catName.empty()) ZV_FUZZ_CHECK(named.insert(c.catName).second, "a category named twice");
  zvfuzz::forgetLog();
  return 0;
}
