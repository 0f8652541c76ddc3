/*
 * Lists web links with optional thumbnails and opens the tapped one inside the app or in the
 * system browser. hasThumbnail is the shared test behind the row's picture, its height and the
 * reload after a download, which keeps the three in step. A row starts at the height of its title;
 * when its thumbnail lands, the base stores it and the other visible rows with the same address
 * are reloaded. Taps and a pending item_id both end in moveToListController.
 */
#include "features/listings/WebTierViewController.h"

#include <algorithm>

#include "framework/screens/ListRows.h"
#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// The caption as the row measures it: wider and larger on tablets.
platform::Size measureTitle(const std::string& title, double phoneWidth) {
  // On a tablet phoneWidth is ignored: the title is measured at 17 points within 700, against 15
  // points within the caller's width on a phone.
  bool pad = platform::Screen::main().isPad();
  return platform::measureText(title, platform::Font::systemFont(pad ? 17 : 15), pad ? 700 : phoneWidth,
                               platform::LineBreakMode::WordWrap);
}

}  // namespace

std::string WebTierViewController::webTiersFeedURL() const {
  return ContentRequest::feedURL(
      "web_tiers", ContentRequest::standardArgs(
                       tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kDeviceArg));
}

bool WebTierViewController::hasThumbnail(const std::string& url) const {
  if (url.empty()) return false;
  // An entry in cachedImages decides alone: a null one means no thumbnail, and the stored cache is
  // not asked. Only an address without an entry goes on to the cache, where cacheExpiry limits the
  // age.
  if (auto it = cachedImages.find(url); it != cachedImages.end()) return it->second != nullptr;
  return AMCache::cachedDataExists(url, cacheExpiry);
}

void WebTierViewController::viewDidLoad() {
  useFeedBackground = true;
  // Rows keep their own look over the picture.
  tintRowsOverFeedBackground = false;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  feedURL = webTiersFeedURL();
  // Called last so that the base starts with the feed address, cell class and other settings in
  // place.
  PullToRefreshTableViewController::viewDidLoad();
}

void WebTierViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                         const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
  if (!row) return;
  std::string title = platform::stringValue(item, "title");
  row->lblName->text = title;
  platform::Size measured = measureTitle(title, 190);
  // One line at either font size stays below 25 points and two lines exceed it, so the height
  // tells them apart.
  bool twoLines = measured.height > 25;
  row->lblName->numberOfLines = twoLines ? 2 : 1;
  double height = row->lblName->frame().height();
  // The caption takes the row's width up to the arrow: at the phone's 200
  // points a tablet's row cut a short title mid-word.
  double rowWidth = view()->bounds().width();
  // The 120 points cover the 85 on the left and 35 for the arrow. A 320-point row gives 200, a
  // 768-point row 648; narrower rows keep the minimum of 200.
  row->lblName->setFrame(platform::Rect(85, twoLines ? 12 : 8, std::max(rowWidth - 120, 200.0), height));

  std::string thumbnail = platform::stringValue(item, "thumbnail");
  if (!thumbnail.empty()) {
    // One download per address on the list's queue; the row reloads when it lands.
    auto picture = cachedImageForURL(thumbnail, cell, indexPath);
    // Uses the same test as heightForRowAtIndexPath, so a picture appears only in a row that is
    // measured at the thumbnail height.
    row->thumbnail_image->image = hasThumbnail(thumbnail) ? picture : nullptr;
  } else {
    row->thumbnail_image->image = nullptr;
    // With no picture to clear, the caption starts at 10 instead of 85. In a 320-point row it is
    // 280 wide and ends at 290.
    row->lblName->setFrame(platform::Rect(10, 20, view()->bounds().width() - 40, height));
  }

  listings::tintRow(*row, listings::rowColour(*this, indexPath, false), showsFeedBackground() ? 0.7 : 1.0,
                    showsFeedBackground());
  row->lblName->textColor = listings::rowColour(*this, indexPath, true);
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    // Reset before the opening is scheduled, because rows are refilled often and a second match
    // would open the same link again.
    item_id = 0;
    listings::openLater(*this, indexPath, &WebTierViewController::moveToListController);
  }
}

std::optional<double> WebTierViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                     platform::IndexPath indexPath) {
  const platform::Value* item = itemAt(tableView, indexPath);
  // An empty table and a path without an item have no title to measure, so the base decides their
  // height.
  if (!item || tableIsEmpty) return PullToRefreshTableViewController::heightForRowAtIndexPath(tableView, indexPath);
  if (hasThumbnail(platform::stringValue(*item, "thumbnail"))) return kThumbnailRowHeight;
  return measureTitle(platform::stringValue(*item, "title"), 210).height > 25 ? kTwoLineRowHeight : kOneLineRowHeight;
}

void WebTierViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  // The base goes first because it stores the picture, and hasThumbnail on the next line depends
  // on that. After a failed download that test ends the method.
  PullToRefreshTableViewController::didFinishLoadingImageWithResult(result);
  if (!result.url || !hasThumbnail(*result.url) || !masterTableView) return;
  // Reloading rows under a moving finger is avoided. Rows passed over here take the stored picture
  // the next time populateCell fills them.
  if (masterTableView->isDecelerating() || masterTableView->isDragging()) return;
  // One download served every row with this address; the base redrew only the one that asked.
  std::vector<platform::IndexPath> waiting;
  // Paths are collected first and reloaded together. If rows 0 and 2 share an address and row 0
  // asked for it, only row 2 is added here.
  for (const auto& path : masterTableView->indexPathsForVisibleRows()) {
    if (result.indexPath && path == *result.indexPath) continue;
    const platform::Value* item = itemAt(*masterTableView, path);
    if (item && platform::stringValue(*item, "thumbnail") == *result.url) waiting.push_back(path);
  }
  if (!waiting.empty()) masterTableView->reloadRowsAtIndexPaths(waiting, platform::TableViewRowAnimation::None);
}

void WebTierViewController::moveToListController(platform::IndexPath indexPath) {
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  std::string url = platform::stringValue(*row, "url");
  // Only the exact text "YES" leaves the app; "yes", an empty value or a missing key opens the
  // in-app browser.
  if (platform::stringValue(*row, "openInSafari") == "YES") {
    platform::Application::shared().openURL(url);
    return;
  }
  auto page = std::make_shared<WebViewController>();
  // The page gets its address, title and bar setting before openScreen shows it.
  page->strURL = url;
  page->setTitle(platform::stringValue(*row, "title"));
  page->openInSafari = false;
  page->showNavigationBar = showNavigationBar;
  listings::openScreen(*this, page);
}

}  // namespace zv
