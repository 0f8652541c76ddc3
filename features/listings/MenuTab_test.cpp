/*
 * Drives the Menu tab against a test server, from the categories through the items to a single
 * item. The fixture writes the three feeds and two pictures, and the tests then open the tab from
 * a descriptor, tap rows and compare either fields or stored golden trees. Timed openings are
 * checked by advancing the run loop by set amounts, so the tests can look just before and just
 * after the half-second mark.
 */
#include <gtest/gtest.h>

#include "features/listings/MenuItemDetailViewController.h"
#include "features/listings/MenuItemsViewController.h"
#include "features/listings/MenuViewController.h"
#include "features/listings/ListingsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Ids come both as text and as a number, and the last row has none, so the screens have to cope
// with all three.
const Value kMenuCategories = Value::parse(R"([
  {"id": "3", "title": "Eggs and toast", "section": "Breakfast"},
  {"id": 12, "title": "Pastries", "section": "Breakfast"},
  {"id": "20", "title": "Soups", "section": "Lunch"},
  {"title": "Specials board", "section": "Lunch"}
])");

// Covers the forms a price can take: above one, below one, zero, empty, absent and a word. Only
// the first three rows should show one.
const Value kPastries = Value::parse(R"([
  {"id": "5", "title": "Croissant", "price": "2.40"},
  {"id": "6", "title": "Cinnamon bun", "price": "12.50"},
  {"id": "7", "title": "Day-old muffin", "price": "0.99"},
  {"id": "8", "title": "Tasting crumbs", "price": "0"},
  {"id": "9", "title": "Jam", "price": ""},
  {"id": "10", "title": "Butter"},
  {"id": "11", "title": "Seasonal tart", "price": "market"}
])");

class MenuTab : public zvtest::FeatureTabs {
 protected:
  MenuTab() : FeatureTabs("liststest", ListingsScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The feed's name carries the query it answers, so the items feed below answers for category
    // 12 in tab 7.
    writeFeed("menu_sections@tab_id=7", kMenuCategories);
    writeFeed("menu_items@id=12&tab_id=7", kPastries);
    writeFeed("menu_item_detail@id=5", Value::parse(R"([{"description": "<p>Butter, flour and <b>patience</b>.</p>"}])"));
    addPicture("menu.png", zvtest::solidPng(32, 48, {40, 120, 200, 255}));
    addPicture("own.png", zvtest::solidPng(32, 48, {200, 40, 40, 255}));
  }
  // Ids are written as text. The default of 0 leaves the tab without an automatic opening.
  static Value descriptor(int catId = 0, int itemId = 0) {
    return Value{{"NavigationController", "YES"}, {"ViewController", "MenuViewController"}, {"TabLabel", "Menu"}, {"tab_id", "7"},
                 {"cat_id", std::to_string(catId)}, {"item_id", std::to_string(itemId)}};
  }
  static void advance(double seconds) { platform::RunLoop::main().advance(platform::Duration(seconds)); }
};

TEST_F(MenuTab, ListsCategoriesInSectionsAndACategorysItemsWithTheirPrices) {
  auto tab = open<MenuViewController>(descriptor());
  EXPECT_GOLDEN(tree(), "menu-categories");

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Pastries"));
  auto items = topAs<MenuItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  EXPECT_EQ(items->title(), "Pastries");
  // Pastries has the numeric id 12 in the feed, so this also covers an id not sent as text.
  EXPECT_EQ(items->menuCategoryId, 12u);
  // Shown as sent when above zero, under one included; zero, empty, absent and words are no price.
  EXPECT_GOLDEN(tree(), "menu-items");
  auto requests = server->requestsTo("/iphone/menu_items.php");
  ASSERT_EQ(requests.size(), 1u);
  // The items request carries neither the device nor a version, unlike the request for the
  // categories.
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"id", "12"}, {"tab_id", "7"}}));

  ASSERT_TRUE(driver.tap("Croissant"));
  auto detail = topAs<MenuItemDetailViewController>();
  ASSERT_TRUE(detail);
  // Two waits in one: the item's feed has to arrive first, and then the web view has to finish
  // rendering the description it was given.
  ASSERT_TRUE(runUntil([&] { return detail->hasFinishedLoading && !detail->webView->isLoading(); }));
  EXPECT_EQ(detail->webView->pageText(), "Butter, flour and patience.");
  EXPECT_GOLDEN(tree(), "menu-item");
}

TEST_F(MenuTab, TheItemScreenShowsAPriceUnderOneAndHidesAZeroOne) {
  ListingsScreens::registerScreens();  // the item screen's interface file
  struct Case {
    Value row;
    const char* shown;
  };
  // The number 3 is shown as 3, while 0.00 and null leave the label empty.
  const Case cases[] = {
      {Value{{"id", "5"}, {"title", "Croissant"}, {"price", "12.50"}}, "12.50"},
      {Value{{"id", "5"}, {"title", "Croissant"}, {"price", "0.99"}}, "0.99"},
      {Value{{"id", "5"}, {"title", "Croissant"}, {"price", 3}}, "3"},
      {Value{{"id", "5"}, {"title", "Croissant"}, {"price", "0.00"}}, ""},
      {Value{{"id", "5"}, {"title", "Croissant"}, {"price", nullptr}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.dump());
    auto detail = std::make_shared<MenuItemDetailViewController>();
    detail->masterData = c.row;
    // Asking for the view loads it and fills the labels from masterData, without pushing the
    // screen or waiting for its feed.
    detail->view();
    EXPECT_EQ(detail->lblPrice->text, c.shown);
    EXPECT_EQ(detail->lblName->text, "Croissant");
  }
}

// Follows the chain that cat_id 12 and item_id 5 set off: categories, then Pastries, then
// Croissant, with half a second before each opening.
TEST_F(MenuTab, CatIdAndItemIdOpenTheirScreensHalfASecondApartAndCatIdOnlyOnce) {
  auto tab = open<MenuViewController>(descriptor(12, 5));
  EXPECT_EQ(tab->cat_id, 0) << "used when its row was filled";
  advance(0.4);
  EXPECT_EQ(top(), tab) << "not before half a second";
  // Brings the total to 0.4 + 0.1 = 0.5 seconds, when the queued opening falls due.
  advance(0.1);
  auto items = topAs<MenuItemsViewController>();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->menuCategoryId, 12u);
  settleScreen(items);
  // Already cleared once the rows are filled, though the item itself opens only half a second
  // later.
  EXPECT_EQ(items->item_id, 0);
  advance(0.5);
  auto detail = topAs<MenuItemDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "Croissant");

  // Back on the categories: no second opening by itself.
  platform::Driver driver(window);
  // The first step back leaves the item, the second leaves the items list.
  ASSERT_TRUE(driver.goBack().ok);
  ASSERT_TRUE(driver.goBack().ok);
  // Twice the opening delay, so a second opening queued on return would have happened by now.
  advance(1);
  EXPECT_EQ(top(), tab);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // Opened again by hand, the category gets the item anew and opens it.
  ASSERT_TRUE(driver.tap("Pastries"));
  // The menu clears its cat_id but keeps item_id, so a newly made items screen receives 5 again
  // and opens Croissant once more.
  auto again = topAs<MenuItemsViewController>();
  ASSERT_TRUE(again && again != items);
  settleScreen(again);
  advance(0.5);
  ASSERT_TRUE(topAs<MenuItemDetailViewController>());
}

TEST_F(MenuTab, ACatIdNoRowCarriesOpensNothing) {
  auto tab = open<MenuViewController>(descriptor(99));
  advance(2);
  EXPECT_EQ(top(), tab);
  // The field is cleared only when a row matches, so 99 remains.
  EXPECT_EQ(tab->cat_id, 99);
}

TEST_F(MenuTab, TheCategoriesBackgroundIsHandedDownInPlaceOfTheItemsOwn) {
  Value categories = kMenuCategories;
  categories[0]["background"] = urlOf("menu.png");
  writeFeed("menu_sections@tab_id=7", categories);
  // The items name a picture of their own too, which gives the list a choice; the test shows that
  // the one handed down wins.
  Value pastries = kPastries;
  pastries[0]["background"] = urlOf("own.png");
  writeFeed("menu_items@id=12&tab_id=7", pastries);

  auto tab = open<MenuViewController>(descriptor());
  auto& menu = *tab;
  // The picture is handed over at the moment the items open, so it must have arrived before the
  // tap.
  ASSERT_TRUE(runUntil([&] { return menu.masterTableView->backgroundView() != nullptr; }));
  auto picture = menu.backgroundImageView->myImageView->image;
  ASSERT_TRUE(picture);

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Pastries"));
  auto items = topAs<MenuItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  // Compares pointers: the items show the very same image object and not a second copy loaded from
  // the server.
  EXPECT_EQ(items->backgroundImage, picture);
  auto shown = std::dynamic_pointer_cast<platform::ImageView>(items->masterTableView->backgroundView());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->image, picture);
  // No loader view was made and own.png was never requested, so the items' own picture was passed
  // over entirely.
  EXPECT_FALSE(items->backgroundImageView);
  EXPECT_EQ(requestsFor("own.png"), 0u);
  EXPECT_GOLDEN(tree(), "menu-items-handed-down");
}

TEST_F(MenuTab, ItemsLoadTheirOwnBackgroundWhenTheCategoriesHadNone) {
  Value pastries = kPastries;
  pastries[0]["background"] = urlOf("own.png");
  writeFeed("menu_items@id=12&tab_id=7", pastries);
  auto tab = open<MenuViewController>(descriptor());
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Pastries"));
  auto items = topAs<MenuItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  // The loader view exists as soon as the rows have settled, but the table's background appears
  // only when the picture arrives, hence the second wait.
  ASSERT_TRUE(items->backgroundImageView);
  ASSERT_TRUE(runUntil([&] { return items->masterTableView->backgroundView() != nullptr; }));
  EXPECT_EQ(requestsFor("own.png"), 1u);
}

TEST_F(MenuTab, AnEmptyCategoryShowsTheMessageRowAndATapOpensNothing) {
  writeFeed("menu_items@id=12&tab_id=7", Value::array());
  auto tab = open<MenuViewController>(descriptor());
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Pastries"));
  auto items = topAs<MenuItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  EXPECT_GOLDEN(tree(), "menu-items-empty");
  // The message row can be tapped like an item, yet there is no item behind it; the items screen
  // must still be on top afterwards.
  ASSERT_TRUE(driver.tap("Error: No data in feed\nTap here to retry"));
  settleScreen(items);
  EXPECT_EQ(top(), items);
}

}  // namespace
}  // namespace zv
