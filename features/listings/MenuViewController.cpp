#include "features/listings/MenuViewController.h"

#include "framework/screens/ListRows.h"
#include "features/listings/MenuItemsViewController.h"
#include "features/listings/MenuTableCell.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

MenuViewController::~MenuViewController() { listings::dropLoader(backgroundImageView); }

std::string MenuViewController::menuFeedURL() const {
  return ContentRequest::feedURL("menu_sections", {
                                                      {"app_code", platform::UserDefaults::standard().stringForKey("appCode")},
                                                      {"device", ContentRequest::device()},
                                                      {"tab_id", std::to_string(tab_id)},
                                                      {"version", ContentRequest::kVersion},
                                                  });
}

void MenuViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = menuFeedURL();
  useSections = true;
  masterTableCellClass = MenuTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void MenuViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                      const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<MenuTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  if (backgroundImageView) listings::tintRow(*row, listings::rowColour(*this, indexPath, false), 0.5, true);
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  if (cat_id >= 1 && platform::intValue(item, "id") == cat_id) {
    cat_id = 0;
    moveToListAfterDelay(indexPath);
  }
}

void MenuViewController::moveToListAfterDelay(platform::IndexPath indexPath) {
  listings::openLater(*this, indexPath, &MenuViewController::moveToListController);
}

void MenuViewController::showRefreshButton() {
  PullToRefreshTableViewController::showRefreshButton();
  auto loader = listings::startFeedBackground(*this, weakAs<AsyncImageViewDelegate>());
  if (!loader) return;
  listings::dropLoader(backgroundImageView);
  backgroundImageView = loader;
  // Rows already filled from this reply turn translucent now, not at the next reload.
  if (masterTableView) masterTableView->reloadData();
  loader->loadImageFromURL(platform::stringValue(masterData.front().front(), "background"));
}

void MenuViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag == listings::kBackgroundTag) listings::showFeedBackground(*this, loaded);
}

void MenuViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  PullToRefreshTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  if (!tableIsEmpty) moveToListController(indexPath);
}

void MenuViewController::moveToListController(platform::IndexPath indexPath) {
  const platform::Value* found = listings::rowAt(*this, indexPath);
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
  if (backgroundImageView && backgroundImageView->myImageView)
    items->backgroundImage = backgroundImageView->myImageView->image;
  items->tab_id = tab_id;
  items->item_id = item_id;
  listings::openScreen(*this, items);
}

}  // namespace zv
