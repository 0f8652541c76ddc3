/*
 * Lists the menu's categories in sections and opens the items of the chosen one. A tap goes
 * straight to moveToListController, while a matching cat_id gets there through a delayed call
 * queued as its row is filled. The new items screen receives everything it needs before it is
 * shown: category, title, colours, background picture and ids.
 */
#include "features/listings/MenuViewController.h"

#include "framework/screens/ListRows.h"
#include "features/listings/MenuItemsViewController.h"
#include "features/listings/MenuTableCell.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

std::string MenuViewController::menuFeedURL() const {
  return ContentRequest::feedURL("menu_sections", ContentRequest::standardArgs(tab_id));
}

void MenuViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = menuFeedURL();
  // Groups the rows by section, so an index path here needs both its section and its row.
  useSections = true;
  masterTableCellClass = MenuTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void MenuViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                      const platform::Value& item, platform::IndexPath indexPath) {
  // Filling a row means that data is there, so a pull to refresh still in progress is ended here.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<MenuTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  // Cleared before the opening is queued, so filling the row again does not queue another. With
  // cat_id 12, only the row with id 12 triggers it.
  if (cat_id >= 1 && platform::intValue(item, "id") == cat_id) {
    cat_id = 0;
    moveToListAfterDelay(indexPath);
  }
}

void MenuViewController::moveToListAfterDelay(platform::IndexPath indexPath) {
  listings::openLater(*this, indexPath, &MenuViewController::moveToListController);
}

void MenuViewController::moveToListController(platform::IndexPath indexPath) {
  const platform::Value* found = listings::rowAt(*this, indexPath);
  // The index may no longer have a row when a delayed call arrives; then nothing opens.
  if (!found) return;
  const platform::Value& row = *found;

  auto items = std::make_shared<MenuItemsViewController>();
  items->menuCategoryId = static_cast<unsigned>(platform::intValue(row, "id"));
  items->setTitle(platform::stringValue(row, "title"));
  setTitleTextColor(*items);
  items->useAlternatingBackgroundColours = useAlternatingBackgroundColours;
  items->evenRowColour = evenRowColour;
  items->oddRowColour = oddRowColour;
  items->evenRowTextColour = evenRowTextColour;
  items->oddRowTextColour = oddRowTextColour;
  // Taken at the time of opening. If there is no picture yet, the items list falls back to the one
  // its own first row names.
  items->backgroundImage = feedBackgroundPicture();
  items->tab_id = tab_id;
  // Passed on without being cleared, so each category opened from here looks for that item among
  // its rows.
  items->item_id = item_id;
  listings::openScreen(*this, items);
}

}  // namespace zv
