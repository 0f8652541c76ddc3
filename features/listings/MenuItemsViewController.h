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

class MenuItemsViewController : public AMMasterViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(MenuItemsViewController, AMMasterViewController)
  MenuItemsViewController();
  ~MenuItemsViewController() override;

  unsigned menuCategoryId = 0;
  // The categories screen's background picture; nullptr when it had none.
  std::shared_ptr<platform::Image> backgroundImage;
  int tab_id = 0;
  // The item to open by itself (0 or less: none); cleared once used.
  int item_id = 0;
  std::shared_ptr<AsyncImageView> backgroundImageView;

  // menu_items.php with the app code, the category's id and tab_id.
  std::string itemsFeedURL() const;
  // A price is shown, as sent, when its decimal value is above 0.
  static bool showsPrice(const platform::Value& item);

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void showRefreshButton() override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  // Opens the item at (section, row).
  void moveToListController(platform::IndexPath indexPath);

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}
};

}  // namespace zv
