/*
 * Sets up the shared pull-to-refresh list for a feed of articles, fills its rows and opens the
 * tapped article. viewDidLoad makes the settings and then hands over to the list base, which calls
 * back into populateCell and didFinishLoadingImageWithResult. Those two work together through a
 * pair of flags: populateCell asks for another reload whenever it falls back to the feed icon, and
 * the image callback turns a failed download into icons for the whole table.
 */
#include "features/listings/RSSFeedViewController.h"

#include "framework/screens/ListRows.h"
#include "features/listings/RSSDetailViewController.h"
#include "features/listings/RSSTableCell.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

std::string RSSFeedViewController::rssFeedURL() const {
  return ContentRequest::feedURL(
      "rss", ContentRequest::standardArgs(
                 tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kDeviceArg));
}

std::string RSSFeedViewController::feedIconURL() {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), "RSSIcon");
}

void RSSFeedViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = rssFeedURL();
  useSections = true;
  masterTableCellClass = RSSTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  // Comes last, so the base's own loading finds the feed address, the cell class and the section
  // mode already set.
  PullToRefreshTableViewController::viewDidLoad();
}

void RSSFeedViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                         const platform::Value& item, platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<RSSTableCell>(cell);
  if (!row) return;
  row->lblTitle->text = platform::stringValue(item, "title");
  row->lblDesc->text = platform::stringValue(item, "summary");
  row->lblDate->text = platform::stringValue(item, "subtitle");

  // Both conditions must hold: an article without an address takes the icon, and so does one with
  // a good address once errorDownloadingImage is set.
  if (platform::isNonEmptyString(item, "imageurl") && !errorDownloadingImage) {
    row->cellImageView->image = cachedImageForURL(platform::stringValue(item, "imageurl"), cell, indexPath);
  } else {
    readloadEverythingAgain = true;
    row->cellImageView->image = cachedImageForURL(feedIconURL(), cell, indexPath);
  }
  row->accessoryType = platform::TableViewCellAccessoryType::None;
  // Articles carry no id, which the list base takes for a row that opens nothing.
  row->userInteractionEnabled = true;
  row->selectionStyle = platform::TableViewCellSelectionStyle::Blue;
}

void RSSFeedViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  if (result.data) {
    PullToRefreshTableViewController::didFinishLoadingImageWithResult(result);
  } else {
    // Set before the reload, because populateCell reads it while refilling the rows. The failed
    // result is not passed on to the base.
    errorDownloadingImage = true;
    if (masterTableView) masterTableView->reloadData();
  }
  if (readloadEverythingAgain) {
    // Cleared before the reload and not after it: refilled icon rows set the flag again, and
    // clearing it afterwards would lose that request.
    readloadEverythingAgain = false;
    if (masterTableView) masterTableView->reloadData();
  }
}

void RSSFeedViewController::openRow(platform::IndexPath indexPath) {
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  auto article = std::make_shared<RSSDetailViewController>();
  listings::openScreen(*this, article);
  // populateData reads detailData, so the row has to be copied in first. A list without a
  // background leaves picture null, which gives an article without one.
  article->detailData = *row;
  std::shared_ptr<platform::Image> picture;
  if (auto shown = feedBackgroundPicture()) picture = shown;
  article->populateData(picture);
}

}  // namespace zv
