/*
 * Lists a tab's locations and opens the chosen one. viewDidLoad sets the feed, row height and cell
 * class before the base class loads, and populateCell fills the rows and watches for the pending
 * item_id. A tap or a matching id leads to openLocation, which hands the row's data to the new
 * screen.
 */
#include "features/places/LocationListViewController.h"

#include "features/places/LocationTableCell.h"
#include "features/places/LocationViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {

std::string LocationListViewController::locationsFeedURL() const {
  return ContentRequest::feedURL(
      "location_list", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg |
                                                                ContentRequest::kDeviceArg));
}

void LocationListViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // Built from tab_id, which must therefore be set before the view loads.
  feedURL = locationsFeedURL();
  useSections = true;
  defaultRowHeight = static_cast<unsigned>(kRowHeight);
  masterTableCellClass = LocationTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

// A phone stays upright; a tablet may also be held upside down, but neither turns to landscape.
bool LocationListViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Device::isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

void LocationListViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                              const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<LocationTableCell>(cell);
  if (!row) return;
  // The city goes in the first label and the street address in the second.
  row->lblAddress1->text = platform::stringValue(item, "city");
  row->lblAddress2->text = platform::stringValue(item, "address_1");
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
  row->accessoryType = platform::TableViewCellAccessoryType::None;
  // An id below 1 means none is pending. A match is cleared at once, so filling this row again
  // before the delayed opening does not schedule a second one; an id without a row stays pending.
  if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    item_id = 0;
    listings::openLater(*this, indexPath, &LocationListViewController::openLocation);
  }
  row->btnHomeIconImageView->image = listings::buttonTinted("locations.png");
}

void LocationListViewController::openLocation(platform::IndexPath indexPath) {
  // Looked up at the moment of opening, since the list may have changed during the delay; without
  // a row nothing opens.
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  auto location = std::make_shared<LocationViewController>();
  // The new screen receives the whole row, not just its id, before it is opened.
  location->masterData = *row;
  location->tab_id = tab_id;
  listings::openScreen(*this, location);
}

}  // namespace zv
