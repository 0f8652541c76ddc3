/*
 * Builds the shop's small views, taps them through a Driver and reads back frames, recorded clicks
 * and visible alerts. Alerts and cart rows are reached through static calls, so they are shared
 * between tests rather than owned by one. The last test needs a cart that starts empty and ends by
 * expecting no visible alert, which is why alerts shown along the way are dismissed.
 */
#include <gtest/gtest.h>

#include "features/shop/BarButtonBadge.h"
#include "features/shop/CartCell.h"
#include "features/shop/ShopScreens.h"
#include "features/shop/Utils.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

TEST(ShopCartBadge, SitsLeftOfTheButtonAtTheRightOrAtTwentyAndTheButtonActs) {
  for (bool atRight : {true, false}) {
    SCOPED_TRACE(atRight);
    int taps = 0;
    auto item = BarButtonBadge::barButtonWithImage(nullptr, "0", atRight, [&] { ++taps; });
    auto button = std::dynamic_pointer_cast<platform::Button>(item->customView);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), platform::Rect(0, 0, 30, 30));
    ASSERT_EQ(button->subviews().size() >= 1, true);
    auto badge = std::dynamic_pointer_cast<CustomBadge>(button->subviews().back());
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text, "0");  // an empty cart still shows its badge
    double width = badge->frame().width();
    EXPECT_GE(width, CustomBadge::kHeight);
    // At the right, the badge's right edge stays at x = 5 whatever its width: a badge 20 wide
    // would start at 5 - 20 = -15. Otherwise its left edge is fixed at 20 and it grows to the
    // right.
    EXPECT_EQ(badge->frame(), platform::Rect(atRight ? 5 - width : 20, 0, width, CustomBadge::kHeight));

    auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
    button->setFrame(platform::Rect(200, 100, 30, 30));
    window->addSubview(button);
    window->makeKeyAndVisible();
    // The button's centre: 200 + 15, 100 + 15. It misses the badge in both layouts, since that
    // ends at x = 205 or starts at x = 220, so the tap tests the button itself.
    EXPECT_TRUE(platform::Driver(window).tapAt({215, 115}));
    EXPECT_EQ(taps, 1);
  }
  // A longer count widens the badge.
  auto wide = CustomBadge::customBadgeWithString("128");
  EXPECT_GT(wide->frame().width(), CustomBadge::customBadgeWithString("1")->frame().width());
}

class CartRowListener : public CartCellDelegate {
 public:
  void BtnClicked(CartCell& cell, CartButtonKind kind, const std::string& title) override {
    // The texts are copied at the moment of the click, so a later edit of the cell leaves earlier
    // records as they were.
    clicks.push_back({cell.lblId->text, kind, title, cell.txtQuantity->text});
  }
  struct Click {
    std::string id;
    CartButtonKind kind;
    std::string title;
    std::string quantity;
  };
  std::vector<Click> clicks;
};

TEST(ShopCartRow, ItsButtonsTellTheDelegateWhichWasTappedAndNothingOnceItIsGone) {
  ShopScreens::registerScreens();
  auto listener = std::make_shared<CartRowListener>();
  auto owner = std::make_shared<platform::View>();
  auto cell = CartCell::createCartCellWithOwner(*owner, listener);
  ASSERT_TRUE(cell);
  cell->lblId->text = "17";
  cell->txtQuantity->text = "3";
  auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->addSubview(cell);
  window->makeKeyAndVisible();
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Update"));
  ASSERT_TRUE(driver.tap("Remove"));
  // Asserted rather than expected: with fewer clicks, the indexing below would read past the end
  // of the vector.
  ASSERT_EQ(listener->clicks.size(), 2u);
  EXPECT_EQ(listener->clicks[0].kind, CartButtonKind::Update);
  EXPECT_EQ(listener->clicks[0].quantity, "3");
  EXPECT_EQ(listener->clicks[1].kind, CartButtonKind::Remove);
  EXPECT_EQ(listener->clicks[1].id, "17");
  // A translated title changes nothing of what the button does.
  cell->btnRemove->setTitle("Entfernen");
  ASSERT_TRUE(driver.tap("Entfernen"));
  EXPECT_EQ(listener->clicks.back().kind, CartButtonKind::Remove);

  // The recorded clicks go with the listener, so from here only the success of the tap can be
  // checked.
  listener.reset();
  EXPECT_TRUE(driver.tap("Update"));  // no delegate: nothing happens, nothing breaks
}

TEST(ShopErrorAlert, ShowsTheErrorsMessageUnderTheTitleWithOneOk) {
  Utils::ShowErrorDialogWithError(platform::Error{"Stores", 500, "Failed to load stores. Please try again later"},
                                  "Error");
  Utils::ShowErrorDialogWithError(platform::Error{"service", 403, ""}, "Shop");
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]->title, "Error");
  EXPECT_EQ(alerts[0]->message, "Failed to load stores. Please try again later");
  EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
  // An error with an empty message still gets its alert, and no substitute text is put in.
  EXPECT_EQ(alerts[1]->message, "");
  // Left visible, these would make the last test's check for no alerts fail when both run in one
  // process.
  for (auto& alert : alerts) alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace
}  // namespace zv

#include "features/shop/CartStore.h"
#include "features/shop/ShopCartButton.h"
#include "platform/ui/NavigationController.h"
#include "testing/Golden.h"

namespace zv {
namespace {

TEST(ShopCartButtonTap, AnEmptyCartSaysSoAndAFullOneOpens) {
  auto screen = std::make_shared<platform::ViewController>();
  screen->setTitle("Shop");
  auto navigation = std::make_shared<platform::NavigationController>(screen);
  auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  int opened = 0;
  EXPECT_EQ(ShopCartButton::cartButton(*screen, 5, [&] { ++opened; }), 0);
  window->layoutIfNeeded();
  platform::Driver driver(window);
  // Looks the badge up anew on each call, because the second cartButton below puts up another
  // button. The result is dereferenced unchecked, hence the assertion that a badge exists before
  // the first use.
  auto cartButtonView = [&] { return driver.findClass("CustomBadge")->superview(); };
  ASSERT_TRUE(driver.findClass("CustomBadge"));
  ASSERT_TRUE(driver.tapView(cartButtonView()));
  EXPECT_EQ(opened, 0);
  EXPECT_GOLDEN(driver.tree(), "shop-cart-empty");
  // Closes the empty-cart alert, so that the final check for no visible alerts speaks for the
  // second tap alone.
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  Product rope;
  rope.Id = "101";
  ASSERT_TRUE(CartStore::insertProductDetail(rope));
  // The first button still holds its count of 0 and would go on showing the alert. The one made
  // here after the insert counts 1 row, so its tap runs openCart.
  EXPECT_EQ(ShopCartButton::cartButton(*screen, 5, [&] { ++opened; }), 1);
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.findText("1"));
  ASSERT_TRUE(driver.tapView(cartButtonView()));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace zv
