#include "features/shop/ShopState.h"

namespace zv {

ShopState& ShopState::shared() {
  static ShopState state;
  return state;
}

void ShopState::reset() { shared() = ShopState(); }

}  // namespace zv
