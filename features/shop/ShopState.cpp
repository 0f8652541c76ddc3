#include "features/shop/ShopState.h"

#include <map>

namespace zv {

namespace {

std::map<long long, ShopState>& shopStates() {
  static std::map<long long, ShopState> states;
  return states;
}

}  // namespace

// A map's elements stay where they are, so a reference outlives new tabs.
ShopState& ShopState::forTab(long long tabId) { return shopStates()[tabId]; }

void ShopState::reset() { shopStates().clear(); }

}  // namespace zv
