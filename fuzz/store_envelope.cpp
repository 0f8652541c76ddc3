// The own store service's envelope, as each of its three requests reads a
// 200 reply: no crash, no hang, and each hands its reading to its delegate
// once, never a list with an error.
#include <cstdint>
#include <memory>
#include <string>

#include "features/shop/ProductStoreService.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"

namespace zvfuzz {

// Takes the delegate role of all three requests, so one object can count every callback an input
// causes. Each callback adds to the same count, then checks its own reading.
struct StoreListener : zv::GetStoreInfoDelegate, zv::GetCategoryDelegate, zv::GetProductDelegate {
  void getStoreInfoDidFinish(zv::GetStoreInfo&, const std::optional<std::vector<zv::Store>>& stores,
                             const std::optional<zv::PaymentGateways>&, const std::optional<platform::Error>& error,
                             const std::string&, const std::string&) override {
    ++calls;
    // Both are optionals, so presence is what counts: an empty list beside an error fails too,
    // while an error alone passes.
    ZV_FUZZ_CHECK(!(stores && error), "stores and an error");
  }
  void getCategoryDidFinish(zv::GetCategoryInvocation&, const std::optional<std::vector<zv::Category>>& categories,
                            const std::optional<platform::Error>& error) override {
    ++calls;
    ZV_FUZZ_CHECK(!(categories && error), "categories and an error");
  }
  void getProductDidFinish(zv::GetProductInvocation&, const std::optional<std::vector<zv::Product>>& products,
                           const std::optional<platform::Error>& error) override {
    ++calls;
    ZV_FUZZ_CHECK(!(products && error), "products and an error");
  }
  // Summed over the three requests and never reset; each input starts from 0 because it makes a
  // new listener.
  int calls = 0;
};

}  // namespace zvfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  {
    auto listener = std::make_shared<zvfuzz::StoreListener>();
    auto stores = std::make_shared<zv::GetStoreInfo>();
    auto categories = std::make_shared<zv::GetCategoryInvocation>();
    auto products = std::make_shared<zv::GetProductInvocation>();
    stores->delegate = listener;
    categories->delegate = listener;
    products->delegate = listener;
    // The body goes straight to each request's handler for a 200 reply, with no request sent.
    stores->handleHttpOK(body);
    categories->handleHttpOK(body);
    products->handleHttpOK(body);
    // Counted before the run loop turns, so each delegate call must come from within handleHttpOK:
    // 1 + 1 + 1 = 3.
    ZV_FUZZ_CHECK(listener->calls == 3, body);
  }
  // Runs what the replies queued, after the block has let go of its requests and listener, so
  // nothing waits into the next input.
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
