#include "features/places/InfoSectionViewController.h"

#include "features/places/InfoItemsViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/StandardTableCell.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

InfoSectionViewController::~InfoSectionViewController() { listings::dropLoader(backgroundImageView); }

std::string InfoSectionViewController::sectionsFeedURL() const {
  return ContentRequest::feedURL("info_sections", {
                                                      {"app_code", platform::UserDefaults::standard().stringForKey("appCode")},
                                                      {"device", ContentRequest::device()},
                                                      {"tab_id", std::to_string(tab_id)},
                                                  });
}

void InfoSectionViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = sectionsFeedURL();
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void InfoSectionViewController::viewDidUnload() {
  PullToRefreshTableViewController::viewDidUnload();
  listings::dropLoader(backgroundImageView);
}

void InfoSectionViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                             const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  // No thumbnail here: the caption starts at the left and takes its room.
  platform::Rect f = row->lblName->frame();
  row->lblName->setFrame(platform::Rect(10, f.minY(), 240, f.height()));
  row->thumbnail_image->image.reset();
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
  if (backgroundImageView) listings::tintRow(*row, listings::rowColour(*this, indexPath, false), 0.5, true);

  if (cat_id >= 1 && platform::intValue(item, "id") == cat_id) {
    cat_id = 0;
    listings::openLater(*this, indexPath, &InfoSectionViewController::openSection);
  }
}

void InfoSectionViewController::showRefreshButton() {
  PullToRefreshTableViewController::showRefreshButton();
  auto loader = listings::startFeedBackground(*this, weakAs<AsyncImageViewDelegate>());
  if (!loader) return;
  listings::dropLoader(backgroundImageView);
  backgroundImageView = loader;
  if (masterTableView) masterTableView->reloadData();
  loader->loadImageFromURL(platform::stringValue(masterData.front().front(), "background"));
}

void InfoSectionViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag == listings::kBackgroundTag) listings::showFeedBackground(*this, loaded);
}

void InfoSectionViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  PullToRefreshTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  if (!tableIsEmpty) openSection(indexPath);
}

void InfoSectionViewController::openSection(platform::IndexPath indexPath) {
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  auto items = std::make_shared<InfoItemsViewController>();
  items->useAlternatingBackgroundColours = useAlternatingBackgroundColours;
  items->oddRowColour = oddRowColour;
  items->evenRowColour = evenRowColour;
  items->useTextColours = useTextColours;
  items->oddRowTextColour = oddRowTextColour;
  items->evenRowTextColour = evenRowTextColour;
  if (backgroundImageView && backgroundImageView->myImageView)
    items->backgroundImage = backgroundImageView->myImageView->image;
  items->tab_id = tab_id;
  items->item_id = item_id;
  items->setTitle(platform::stringValue(*row, "title"));
  setTitleTextColor(*items);
  items->sectionID = static_cast<int>(platform::intValue(*row, "id"));
  listings::openScreen(*this, items);
}

}  // namespace zv
