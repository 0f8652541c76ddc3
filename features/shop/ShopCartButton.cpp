/*
 * Reads the tab's cart count once and builds the badge, the tap handler and the return value from
 * that one number. The handler keeps its copy, so a cart that changes later alters neither the
 * badge nor what a tap does. A screen therefore calls cartButton again after a change to replace
 * the button.
 */
#include "features/shop/ShopCartButton.h"

#include "features/shop/BarButtonBadge.h"
#include "features/shop/CartStore.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

std::shared_ptr<platform::Image> ShopCartButton::resourceImage(const std::string& fileName) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  // Split at the last dot: "shopping_cart.png" is looked up as "shopping_cart" of type "png", and
  // a name without a dot goes in whole with an empty type.
  auto dot = fileName.rfind('.');
  auto path = dot == std::string::npos ? bundle->pathForResource(fileName, "")
                                       : bundle->pathForResource(fileName.substr(0, dot), fileName.substr(dot + 1));
  return path ? platform::Image::fromFile(*path) : nullptr;
}

int ShopCartButton::cartButton(platform::ViewController& screen, long long tabId, std::function<void()> openCart) {
  const int itemsInCart = CartStore::getBadgeValue(tabId);
  auto item = BarButtonBadge::barButtonWithImage(resourceImage(kImage), std::to_string(itemsInCart), true,
                                                 [itemsInCart, openCart = std::move(openCart)] {
                                                   if (itemsInCart < 1)
                                                     showEmptyCartAlert();
                                                   else if (openCart)
                                                     openCart();
                                                 });
  if (item->customView) item->customView->tag = kTag;
  auto shell = appDelegate();
  // The null test comes first, so without a shell the item falls back to the screen's own bar.
  if (!shell || shell->olderVersionOfApp())
    screen.navigationItem()->rightBarButtonItem = item;
  else
    shell->addNavigationBarButtonWithItem(item);
  return itemsInCart;
}

void ShopCartButton::showEmptyCartAlert() {
  auto alert = std::make_shared<platform::AlertView>(localizedString("Checkout"), localizedString("Your Cart is Empty"),
                                                     nullptr, localizedString("OK"));
  alert->show();
}

}  // namespace zv
