/*
 * Checks a toolbar inside a window: where a flexible space puts the items, that driver taps reach
 * their actions, and that disabling or replacing an item shows after the next layout.
 */
#include "platform/ui/Toolbar.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

using namespace platform;

TEST(Toolbar, FlexibleSpacePushesItemsApartAndItemsPressThroughTheDriver) {
  auto window = std::make_shared<Window>();
  auto bar = std::make_shared<Toolbar>(Rect(0, 436, 320, 44));
  int added = 0, refreshed = 0;
  auto add = std::make_shared<BarButtonItem>(BarButtonSystemItem::Add, [&] { ++added; });
  auto refresh = std::make_shared<BarButtonItem>("Refresh", BarButtonItemStyle::Bordered, [&] { ++refreshed; });
  bar->setItems({add, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace, nullptr), refresh});
  window->addSubview(bar);
  window->makeKeyAndVisible();

  // Toolbar makes its views during layout, so these lookups need the window to have laid out by
  // now.
  auto left = bar->viewForItem(add.get());
  auto right = bar->viewForItem(refresh.get());
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->frame().x(), 8);
  // The bar is 320 wide and keeps 8 points at each end, so the last item ends at 312.
  EXPECT_EQ(right->frame().maxX(), 312);

  Driver driver;
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.tap("Refresh"));
  refresh->enabled = false;
  // The button takes up the item's new state when the toolbar's layout refreshes it.
  window->layoutIfNeeded();
  auto title = std::dynamic_pointer_cast<Button>(bar->viewForItem(refresh.get()))->titleLabel();
  EXPECT_LT(title->textColor.a, 0.5) << "a disabled item looks it";
  EXPECT_FALSE(driver.tap("Refresh"));
  EXPECT_EQ(added, 1);
  EXPECT_EQ(refreshed, 1);
  // Replacing the items drops the old views.
  bar->setItems({refresh});
  window->layoutIfNeeded();
  EXPECT_EQ(bar->viewForItem(add.get()), nullptr);
  EXPECT_EQ(driver.findText("Add"), nullptr);
}
