#include "features/shop/ShopScreens.h"

#include "features/shop/CartCell.h"
#include "features/shop/SearchBar.h"
#include "features/shop/TableCell.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void ShopScreens::registerScreens() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(TableCell::kInterfaceFile, TableCell::loadInterfaceFile);
  layouts.add(CartCell::kInterfaceFile, CartCell::loadInterfaceFile);
  layouts.add(SearchBar::kInterfaceFile, SearchBar::loadInterfaceFile);
}

}  // namespace zv
