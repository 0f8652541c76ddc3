// A Shopify store's product list, read as the shop reads it: the list
// taken from the reply (wrapped in "products" or bare) and each entry made
// a product. No crash, no hang; a list is always a list, and a reply with
// none in either shape is no list (the shop says it failed).
#include <cstdint>
#include <string>

#include "features/shop/LLStoreWrapper.h"
#include "features/shop/ProductDetailViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  const auto list = zv::LLStoreWrapper::productsFromReply(body);
  const auto reply = platform::parseJson(body);
  const platform::Value* wrapped = reply && reply->is_object() ? platform::find(*reply, "products") : nullptr;
  const bool hasList = reply && (reply->is_array() || (wrapped && wrapped->is_array()));
  ZV_FUZZ_CHECK(list.has_value() == hasList, body);
  if (list) {
    ZV_FUZZ_CHECK(list->is_array(), body);
    for (const auto& entry : *list) (void)zv::ProductDetailViewController::shopifyProduct(entry);
  }
  zvfuzz::forgetLog();
  return 0;
}
