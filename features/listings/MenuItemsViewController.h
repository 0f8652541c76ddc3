// The items of one menu category, each with its price when it has one. A
// tap opens the item; item_id opens one item by itself, once. The
// categories' background picture, handed down, shows at once; only
// without it does the list load the picture its own first row names.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMMasterViewController.h"

namespace zv {

class MenuItemsViewController : public AMMasterViewController {
 public:
  ZV_CLASS_NAME(MenuItemsViewController, AMMasterViewController)
  MenuItemsViewController();

  unsigned menuCategoryId = 0;
  int tab_id = 0;
  // The item to open by itself (0 or less: none); cleared once used.
  int item_id = 0;

  // menu_items.php with the app code, the category's id and tab_id.
  std::string itemsFeedURL() const;
  // A price is shown, as sent, when its decimal value is above 0.
  static bool showsPrice(const platform::Value& item);

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void openRow(platform::IndexPath indexPath) override { moveToListController(indexPath); }
  // Opens the item at (section, row).
  void moveToListController(platform::IndexPath indexPath);

};

}  // namespace zv
