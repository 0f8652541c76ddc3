/*
 * Lists a tab's sections and opens the chosen one as an items list. viewDidLoad sets the feed and
 * cell class, and populateCell fills the rows, comparing each id with the pending cat_id as it
 * goes. A tap and a pending id both end in openSection, which passes the row colours, background,
 * tab and item_id on to the new list.
 */
#include "features/places/InfoSectionViewController.h"

#include "features/places/InfoItemsViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/StandardTableCell.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

std::string InfoSectionViewController::sectionsFeedURL() const {
  return ContentRequest::feedURL(
      "info_sections", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg |
                                                                ContentRequest::kDeviceArg));
}

void InfoSectionViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = sectionsFeedURL();
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void InfoSectionViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                             const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  // No thumbnail here: the caption starts at the left and takes its room.
  platform::Rect f = row->lblName->frame();
  // Only the left edge and width change; the vertical place and height stay as the cell has them.
  row->lblName->setFrame(platform::Rect(10, f.minY(), 240, f.height()));
  row->thumbnail_image->image.reset();
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");

  // The match is made while filling, so an id that no filled row carries stays pending. It is
  // cleared before the delayed opening, since the same row may be filled again in the meantime.
  if (cat_id >= 1 && platform::intValue(item, "id") == cat_id) {
    cat_id = 0;
    listings::openLater(*this, indexPath, &InfoSectionViewController::openSection);
  }
}

void InfoSectionViewController::openSection(platform::IndexPath indexPath) {
  // The rows may have changed since a delayed opening was scheduled; without a row nothing opens.
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  auto items = std::make_shared<InfoItemsViewController>();
  items->useAlternatingBackgroundColours = useAlternatingBackgroundColours;
  items->oddRowColour = oddRowColour;
  items->evenRowColour = evenRowColour;
  items->useTextColours = useTextColours;
  items->oddRowTextColour = oddRowTextColour;
  items->evenRowTextColour = evenRowTextColour;
  items->backgroundImage = feedBackgroundPicture();
  // tab_id and sectionID must be in place before the screen opens, because the items list builds
  // its feed address from them in viewDidLoad.
  items->tab_id = tab_id;
  items->item_id = item_id;
  items->setTitle(platform::stringValue(*row, "title"));
  setTitleTextColor(*items);
  items->sectionID = static_cast<int>(platform::intValue(*row, "id"));
  listings::openScreen(*this, items);
}

}  // namespace zv
