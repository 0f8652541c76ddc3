// The cart button every shop screen shows: the cart's row count on a badge,
// in the screen's navigation bar (tab-bar layout) or the grid container's
// header; a tap on an empty cart shows "Your Cart is Empty" and opens
// nothing.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ShopCartButton {
 public:
  ShopCartButton() = delete;
  static constexpr const char* kImage = "shopping_cart.png";
  // The button's tag, by which the runner taps it.
  static constexpr int kTag = 5101;

  // Counts the shop tab's cart rows and puts the button up for screen;
  // openCart runs on a tap while there are rows. Returns the count
  // (itemsInCart).
  static int cartButton(platform::ViewController& screen, long long tabId, std::function<void()> openCart);
  // The "Checkout" alert of an empty cart.
  static void showEmptyCartAlert();
  // A picture of the app's resources by file name.
  static std::shared_ptr<platform::Image> resourceImage(const std::string& fileName);
};

}  // namespace zv
