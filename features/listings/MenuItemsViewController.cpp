/*
 * Lists the items of one category and opens the chosen one in its own screen. The opener sets
 * menuCategoryId, tab_id and item_id first, because viewDidLoad builds the address from the first
 * two and filling the rows uses the third. A tap and the opening by item_id both end in
 * moveToListController, which looks the row up again by its index.
 */
#include "features/listings/MenuItemsViewController.h"

#include "framework/screens/ListRows.h"
#include "features/listings/MenuItemDetailViewController.h"
#include "features/listings/MenuItemsTableCell.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

MenuItemsViewController::MenuItemsViewController() : AMMasterViewController("MenuItemsViewController") {}

std::string MenuItemsViewController::itemsFeedURL() const {
  return ContentRequest::feedURL(
      "menu_items", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg,
                                                 {{"id", std::to_string(menuCategoryId)}}));
}

bool MenuItemsViewController::showsPrice(const platform::Value& item) {
  // Read as a decimal: a price under 1 (0.99) is a price, zero or none is not.
  return platform::doubleValue(item, "price") > 0;
}

// The settings and the address are assigned before the base class's viewDidLoad, which works from
// them.
void MenuItemsViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = itemsFeedURL();
  masterTableCellClass = MenuItemsTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  if (masterTableView) {
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
    footer->backgroundColor = platform::Color::clear();
    masterTableView->setTableFooterView(footer);
  }
  AMMasterViewController::viewDidLoad();
}

void MenuItemsViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                           const platform::Value& item, platform::IndexPath indexPath) {
  auto row = std::dynamic_pointer_cast<MenuItemsTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  // The empty string matters when a cell is reused: without it, a row with no price could keep the
  // price of the item it showed before.
  row->lblPrice->text = showsPrice(item) ? platform::stringValue(item, "price") : "";
  platform::Color text = listings::rowColour(*this, indexPath, true);
  row->lblName->textColor = text;
  row->lblPrice->textColor = text;

  // The lower bound keeps an item_id of 0 from matching a row whose id reads as 0. Clearing it
  // before the delayed opening is queued stops a later refill of the row from queuing a second
  // one.
  if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    item_id = 0;
    listings::openLater(*this, indexPath, &MenuItemsViewController::moveToListController);
  }
}

void MenuItemsViewController::moveToListController(platform::IndexPath indexPath) {
  const platform::Value* found = listings::rowAt(*this, indexPath);
  // Without a row at this index nothing opens; a delayed call may come after the list has changed.
  if (!found) return;
  const platform::Value& row = *found;

  auto detail = std::make_shared<MenuItemDetailViewController>();
  detail->setTitle(platform::stringValue(row, "title"));
  // Must precede the opening, as the item screen takes its id, title and price from masterData.
  detail->masterData = row;
  listings::openScreen(*this, detail);
}

}  // namespace zv
