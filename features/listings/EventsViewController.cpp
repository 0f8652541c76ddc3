/*
 * Lists the events of a tab in sections and opens the detail of a row. viewDidLoad sets the feed
 * and the cell type, populateCell fills the rows as they appear, and moveToListController hands
 * the chosen row to the detail screen. An item_id from outside takes the same path, started by
 * populateCell when its row is filled.
 */
#include "features/listings/EventsViewController.h"

#include "features/listings/EventDetailViewController.h"
#include "features/listings/EventTableCell.h"
#include "framework/screens/ListRows.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"

namespace zv {

std::string EventsViewController::eventsFeedURL() const {
  return ContentRequest::feedURL(
      "events", ContentRequest::standardArgs(
                    tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kDeviceArg));
}

// These settings come before the base class's viewDidLoad, so that they are in place when it runs.
void EventsViewController::viewDidLoad() {
  useFeedBackground = true;
  // Rows keep their own look over the picture.
  tintRowsOverFeedBackground = false;
  logMessages = false;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  useTextColours = false;
  feedURL = eventsFeedURL();
  masterTableCellClass = EventTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  useSections = true;
  PullToRefreshTableViewController::viewDidLoad();
}

bool EventsViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Screen::main().isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

void EventsViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                        const platform::Value& item, platform::IndexPath indexPath) {
  // Rows being filled during a refresh mean the new data is in, so the pull-down header can close.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<EventTableCell>(cell);
  if (!row) return;
  listings::tintRow(*row, listings::rowColour(*this, indexPath, false), showsFeedBackground() ? 0.7 : 1.0, false);
  platform::Color text = listings::rowColour(*this, indexPath, true);
  row->lblName->textColor = text;
  row->lblMonth->textColor = text;
  row->lblDay->textColor = platform::Color::black();
  row->lblName->text = platform::stringValue(item, "title");
  row->lblDay->text = platform::stringValue(item, "day");
  row->lblMonth->text = platform::stringValue(item, "month");
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  // Cleared before the opening is scheduled, so that filling the row again during the delay does
  // not open it twice.
  if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    item_id = 0;
    listings::openLater(*this, indexPath, &EventsViewController::moveToListController);
  }
}

void EventsViewController::moveToListController(platform::IndexPath indexPath) {
  // The call may come after a delay, when the row may no longer be there; then nothing opens.
  const platform::Value* found = listings::rowAt(*this, indexPath);
  if (!found) return;
  const platform::Value& row = *found;

  auto detail = std::make_shared<EventDetailViewController>();
  detail->setTitle(platform::stringValue(row, "title"));
  // Set before the screen is opened, since its viewDidLoad takes the event's id from it.
  detail->masterData = row;
  listings::openScreen(*this, detail);
}

}  // namespace zv
