/*
 * Shows a business's messages as a pull-to-refresh list, with rows as tall as their text and, when
 * the first message names one, a picture behind translucent rows. viewDidLoad sets the feed
 * address and cell settings before handing over to the base class. populateCell fills the rows,
 * while showRefreshButton starts the background's download. They share backgroundImageView: once
 * it is set, rows are filled with a tint.
 */
#include "features/info/MessagesViewController.h"

#include <algorithm>

#include "features/info/MessageTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/ZembraKitText.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

MessagesViewController::~MessagesViewController() { dropBackgroundLoader(); }

std::string MessagesViewController::messagesFeedURL() const {
  return ContentRequest::feedURL("messages",
                                 {
                                     {"app_code", platform::UserDefaults::standard().stringForKey("appCode")},
                                     {"device", ContentRequest::device()},
                                     {"tab_id", std::to_string(tab_id)},
                                 });
}

std::string MessagesViewController::displayDate(const std::string& date) {
  // Read and written in one zone, so the shown text is the sent date's own
  // calendar date, also for a time a daylight-saving change skips.
  platform::DateFormatter reader;
  reader.setTimeZone("UTC");
  reader.setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto parsed = reader.dateFromString(date);
  // A date in another format shows as empty text; "2012-01-02 09:30:00" shows as "2012-01-02".
  if (!parsed) return "";
  platform::DateFormatter writer;
  writer.setTimeZone("UTC");
  writer.setDateFormat("yyyy-MM-dd");
  return writer.stringFromDate(*parsed);
}

// Parses each distinct date once, since cells are filled again as the list scrolls. An unreadable
// date is remembered too, as empty text. The reference points into shownDates_, so it must not
// outlive the entry.
const std::string& MessagesViewController::shownDate(const std::string& date) {
  auto it = shownDates_.find(date);
  if (it == shownDates_.end()) it = shownDates_.emplace(date, displayDate(date)).first;
  return it->second;
}

double MessagesViewController::rowHeightForTitle(const std::optional<std::string>& title) {
  if (!title) return kMinRowHeight;
  double text =
      ZembraKitText::calcTextHeight(*title, MessageTableCell::kMessageWidth, MessageTableCell::kMessageFontSize).height;
  // The 20 points are added before the limits apply: a text 50 points high asks for 70, which is
  // then held between the minimum and maximum.
  return std::clamp(text + 20, kMinRowHeight, kMaxRowHeight);
}

void MessagesViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = messagesFeedURL();
  masterTableCellClass = MessageTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void MessagesViewController::viewDidUnload() {
  PullToRefreshTableViewController::viewDidUnload();
  dropBackgroundLoader();
}

void MessagesViewController::dropBackgroundLoader() {
  // The delegate is cleared before the pointer is released, because a loader still held elsewhere
  // could otherwise report to this screen.
  if (backgroundImageView) backgroundImageView->delegate.reset();
  backgroundImageView.reset();
}

void MessagesViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                          const platform::Value& item, platform::IndexPath indexPath) {
  // The first row of a pulled reload closes the header.
  if (refreshingDownloadData) doneLoadingTableViewData();

  auto row = std::dynamic_pointer_cast<MessageTableCell>(cell);
  if (!row) return;
  row->lblMessage->text = platform::stringValue(item, "title");
  row->lblDate->text = shownDate(platform::stringValue(item, "date"));

  // The member is set when the download starts, not when it ends, so rows turn translucent before
  // the picture arrives. Without a background the cell keeps its own look.
  if (!backgroundImageView) return;
  auto tint = std::make_shared<platform::View>(row->frame());
  // The index starts at zero, so the first row shown, row 0, takes the odd colour.
  tint->backgroundColor = indexPath.row % 2 == 0 ? oddRowColour : evenRowColour;
  row->setBackgroundView(tint);
  // Cells once took their table's colour, which is clear behind a picture;
  // ours are white of their own, so the row says it itself.
  row->backgroundColor = platform::Color::clear();
  row->contentView()->backgroundColor = platform::Color::clear();
  // Only the tint view is made half transparent; alpha on the cell itself would fade its text as
  // well.
  tint->alpha = 0.5;
}

std::optional<double> MessagesViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                      platform::IndexPath indexPath) {
  const platform::Value* item = itemAt(tableView, indexPath);
  if (!item) return PullToRefreshTableViewController::heightForRowAtIndexPath(tableView, indexPath);
  const platform::Value* title = platform::find(*item, "title");
  // A missing title gives the minimum height without measuring, while an empty one is still
  // measured.
  return rowHeightForTitle(title ? std::optional<std::string>(platform::stringValue(*title)) : std::nullopt);
}

void MessagesViewController::showRefreshButton() {
  PullToRefreshTableViewController::showRefreshButton();
  startFeedBackground();
}

void MessagesViewController::startFeedBackground() {
  // Only a reply with messages has a first message to name a background.
  if (tableIsEmpty || masterData.empty() || masterData.front().empty()) return;
  const platform::Value& first = masterData.front().front();
  // Without a named background the method ends here, leaving an earlier loader and its picture in
  // place.
  if (!platform::isNonEmptyString(first, "background")) return;

  platform::Rect shown = view()->bounds();
  auto loader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, shown.width(), shown.height()), false);
  loader->backgroundColor = platform::Color::clear();
  loader->tag = kBackgroundTag;
  loader->delegate = weakAs<AsyncImageViewDelegate>();
  // The earlier loader is silenced before the new one takes its place. The member must be set
  // before the reload, since populateCell tests it, and loading comes last so that a picture
  // arriving at once finds everything ready.
  dropBackgroundLoader();
  backgroundImageView = loader;
  // Rows already filled from this reply turn translucent now, not at the next reload.
  if (masterTableView) masterTableView->reloadData();
  loader->loadImageFromURL(platform::stringValue(first, "background"));
}

void MessagesViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag != kBackgroundTag) return;
  if (masterTableView) {
    masterTableView->backgroundColor = platform::Color::clear();
    // The table gets the loader's inner image view, not the loader. backgroundImageView stays set,
    // so cells filled later are tinted too.
    masterTableView->setBackgroundView(loaded.myImageView);
  }
  loaded.delegate.reset();
}

void MessagesViewController::finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) {}

}  // namespace zv
