/*
 * Configures the shared list screen to load the bookable restaurants from the content server and
 * opens the booking form for the tapped one. The base class does the loading and the table; this
 * class supplies the settings, the look of a row and the action of a tap.
 */
#include "features/restaurant/RestaurantLocationViewController.h"

#include "features/restaurant/RestaurantBookingViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/StandardTableCell.h"

namespace zv {

void RestaurantLocationViewController::viewDidLoad() {
  cacheExpiry = kCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = ContentRequest::feedURL(
      "livebookings", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
  useSections = true;
  // A row is a restaurant, and can be chosen, by its restaurant id.
  idKey = "restID";
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  // Runs after the feed, section and cell settings above, so the base class finds them in place
  // when it starts.
  ParentTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

void RestaurantLocationViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                                    const platform::Value& item, platform::IndexPath) {
  auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  // A restaurant has no picture: its name takes the picture's place too, up to the arrow.
  const platform::Rect name = row->lblName->frame();
  // Leaves 8 points before the arrow: with the arrow at x 290 the name runs from 10 to 282, a
  // width of 272.
  const double right = row->nextArrowImageView->frame().x() - 8;
  row->lblName->setFrame(platform::Rect(10, name.y(), right - 10, name.height()));
  row->lblName->autoresizingMask |= platform::ViewAutoresizingFlexibleWidth;
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
}

void RestaurantLocationViewController::openRow(platform::IndexPath indexPath) {
  const platform::Value* row = listings::rowAt(*this, indexPath);
  // No row at that path means nothing opens.
  if (!row) return;
  auto form = std::make_shared<RestaurantBookingViewController>();
  form->restID = static_cast<int>(platform::intValue(*row, "restID"));
  // The tab id travels from screen to screen through the whole booking.
  form->tab_id = tab_id;
  restaurant::openStep(*this, form);
}

}  // namespace zv
