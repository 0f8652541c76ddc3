// The Menu tab: the business's menu categories in sections, pulled to
// refresh. A tap opens the category's items; a tab descriptor's cat_id
// opens one category by itself, and its item_id is handed to every items
// screen this one opens. A picture named by the first category lies
// behind translucent rows and is handed down to the items.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class MenuViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(MenuViewController, PullToRefreshTableViewController)
  MenuViewController() = default;

  int tab_id = 0;
  // The category to open by itself (0 or less: none); cleared once used.
  int cat_id = 0;

  // menu_sections.php with the app code, the device, tab_id and version.
  std::string menuFeedURL() const;

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void openRow(platform::IndexPath indexPath) override { moveToListController(indexPath); }
  // Opens the items of the category at (section, row).
  void moveToListController(platform::IndexPath indexPath);
  void moveToListAfterDelay(platform::IndexPath indexPath);

};

}  // namespace zv
