// What the screens and clients of one shop tab share for the running
// process: the tab's store records and payment gateways (published by the
// shop tab when its store information arrives) and its last Volusion export
// text. Each shop tab has its own, so that one tab's products, tax and
// merchant never serve another. Merchant credentials live here in memory only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"
#include "platform/ui/Image.h"

namespace platform {
class ViewController;
}  // namespace platform

namespace zv {

struct ShopState {
  std::vector<Store> storeInfo;
  PaymentGateways paymentGatewayInfo;
  // The prepared export of the last Volusion category download, and the
  // store it came from (Domain, Apikey).
  std::string volusion_Products;
  std::string volusionStoreKey;
  // The shop's background picture once it has arrived (kloadBackground).
  std::shared_ptr<platform::Image> backgroundImage;

  // Element 0 of storeInfo, when there is one.
  std::optional<Store> firstStore() const {
    return storeInfo.empty() ? std::nullopt : std::optional<Store>(storeInfo.front());
  }

  // The state of the shop tab with this id.
  static ShopState& forTab(long long tabId);
  // Forgets every tab's (tests).
  static void reset();
};

}  // namespace zv
