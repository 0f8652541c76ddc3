/*
 * Loads a JSON feed into a table, with optional caching, sections and search. loadData takes the
 * text from the cache or the web, and both routes end in connectionDidFinishLoading, which parses
 * it, fills masterData and masterSections and reloads the table. While tableIsEmpty is set, the
 * table methods present a single message row instead of data, and tapping it retries. A non-null
 * activeDownload marks a load under way and blocks a second one, so every ending has to clear it.
 * Search copies matching rows into filteredData and filteredSections, which a second table shows
 * through the same methods.
 */
#include "framework/AMMasterViewController.h"

#include <algorithm>
#include <cstdio>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "framework/AMCache.h"
#include "framework/ContentRequest.h"
#include "platform/foundation/Log.h"
#include "platform/services/Bundle.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

constexpr double kMessageWidth = 280;
constexpr double kSearchBarHeight = 44;

// Case- and diacritic-blind form of a text: decomposed, marks dropped, case folded.
icu::UnicodeString searchForm(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8(text);
  if (U_SUCCESS(status)) decomposed = nfd->normalize(decomposed, status);
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    // A character outside the basic plane takes two UTF-16 units, so the step depends on the
    // character; a step of one would land in the middle of a pair.
    i += U16_LENGTH(c);
  }
  out.foldCase();
  return out;
}

// Gives null when the bundle has no such resource, which leaves the cell without an image.
std::shared_ptr<platform::Image> resourceImage(const std::string& name) {
  auto path = platform::Bundle::mainBundle()->pathForResource(name, "");
  return path ? platform::Image::fromFile(*path) : nullptr;
}

}  // namespace

AMMasterViewController::AMMasterViewController() = default;
AMMasterViewController::AMMasterViewController(std::string layoutName) : ViewController(std::move(layoutName)) {}

AMMasterViewController::~AMMasterViewController() {
  if (connection) connection->cancel();
  if (operationQueue) {
    operationQueue->cancelAllOperations();
    // Reads under way end on their own time-out at worst; the queue lets
    // go of itself on a worker afterwards instead of holding up the main thread.
    if (operationQueue->operationCount() > 0) {
      // The block owns a copy of the queue pointer, so the queue outlives this controller until
      // that last block has run and been released.
      auto queue = operationQueue;
      queue->addOperationWithBlock([queue] {});
    }
  }
}

void AMMasterViewController::note(const std::string& message) const {
  if (logMessages) platform::logInfo(message);
}

// --- screen

void AMMasterViewController::loadView() {
  ViewController::loadView();
  auto root = view();
  // A table that is already in the view tree, for example one wired up by a layout, is kept;
  // otherwise a plain one filling the view is made.
  if (!masterTableView || !masterTableView->isDescendantOfView(root.get())) {
    masterTableView = std::make_shared<platform::TableView>(root->bounds(), platform::TableViewStyle::Plain);
    masterTableView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    root->addSubview(masterTableView);
  }
}

// Settings made before the view loads survive, because defaults go only into empty keys and a zero
// row height. They must be in place before loadData, since a cached reply fills the table within
// that call.
void AMMasterViewController::viewDidLoad() {
  tableIsEmpty = true;
  auto defaultKey = [](std::string& key, const char* value) {
    if (key.empty()) key = value;
  };
  defaultKey(titleKey, "title");
  defaultKey(subtitleKey, "subtitle");
  defaultKey(idKey, "id");
  defaultKey(sectionKey, "section");
  defaultKey(rowHeightKey, "rowHeight");
  defaultKey(localImageKey, "localImage");
  defaultKey(remoteImageKey, "remoteImage");
  defaultKey(masterTableCellClass, "UITableViewCell");
  if (defaultRowHeight == 0) defaultRowHeight = 44;
  ensureImageQueue();
  // A table that already has a data source keeps both it and its delegate; the two are set
  // together or not at all.
  if (masterTableView && !masterTableView->dataSource()) {
    masterTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
    masterTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  }
  loadData();
  if (useAlternatingBackgroundColours && masterTableView) masterTableView->backgroundColor = evenRowColour;
  ViewController::viewDidLoad();
  // A frame with a positive width overrides the table's size, and is applied last so that the
  // earlier set-up steps can't replace it.
  if (masterTableFrame.width() > 0 && masterTableView) masterTableView->setFrame(masterTableFrame);
}

bool AMMasterViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void AMMasterViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (masterTableView) masterTableView->reloadData();
}

// --- loading

void AMMasterViewController::loadData(bool useCache) {
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator->setFrame(platform::Rect(0, 0, 40, 40));
    activityIndicator->hidesWhenStopped = true;
  }
  // Asking for view() could force the view to load, so the spinner is placed only once the view
  // exists. It is centred again on each load because the bounds may have changed.
  if (isViewLoaded()) {
    auto root = view();
    if (activityIndicator->superviewPointer() != root.get()) root->addSubview(activityIndicator);
    activityIndicator->setCenter(platform::Point{root->bounds().midX(), root->bounds().midY()});
  }
  activityIndicator->startAnimating();
  hideRefreshButton();
  // Switches the table to its message row before the reload, so old rows are not shown or tapped
  // while the new feed is on its way.
  tableIsEmpty = true;
  if (masterTableView) masterTableView->reloadData();

  if (feedURL.empty()) {
    note("No feed URL specified");
    showEmptyTable("No feed URL specified");
    activityIndicator->stopAnimating();
    return;
  }
  note("Feed URL: " + feedURL);
  if (activeDownload) {
    // The cache is not consulted either: a second reply must not end the load under way.
    note("Already an active download");
    return;
  }
  // A cacheExpiry of 0 turns caching off. When the cache supplies the data, the load has already
  // finished by the time this call returns, so the web is not asked.
  if (useCache && cacheExpiry != 0 && loadDataFromCache(feedURL)) return;
  loadDataFromWeb(feedURL);
}

// Drops the cached images both from AMCache and from memory, then reloads past the stored feed. A
// download already under way is left to finish, as loadData starts no second one.
void AMMasterViewController::refreshData() {
  if (operationQueue) operationQueue->cancelAllOperations();
  for (const auto& [url, image] : cachedImages) AMCache::deleteFromCache(url);
  cachedImages.clear();
  loadData(false);
}

bool AMMasterViewController::loadDataFromCache(const std::string& url) {
  note("Loading data from cache");
  if (cacheExpiry == 0) {
    platform::logInfo("cacheExpiry is zero");
    return false;
  }
  if (!AMCache::cachedDataExists(url, cacheExpiry)) return false;
  auto stored = AMCache::loadDataFromCache(url);
  if (!stored) return false;
  // The stored text takes the place of a finished download. The null connection tells
  // connectionDidFinishLoading to skip the status check and not to write the text back to the
  // cache.
  activeDownload = std::move(*stored);
  connectionDidFinishLoading(nullptr);
  return true;
}

void AMMasterViewController::loadDataFromWeb(const std::string& url) {
  note("Loading data from web");
  if (activeDownload) {
    note("Already an active download");
    return;
  }
  // An empty buffer, as opposed to none, marks the load as under way from here on, before the
  // first byte arrives.
  activeDownload = platform::Data();
  // Cleared so that the status of an earlier load cannot decide the outcome of this one.
  responseStatus_ = 0;
  if (connection) connection->cancel();
  platform::UrlRequest request;
  request.url = url;
  // Remembered as the cache key for this reply, so a feedURL changed during the download does not
  // store the text under the wrong address.
  connectionURL = url;
  // The connection gets only a weak reference to its delegate, so a running download does not keep
  // the controller alive.
  connection = platform::UrlConnection::start(std::move(request), weakAs<platform::UrlConnectionDelegate>());
}

// Setting tableIsEmpty is what makes the message visible: the table then reports one section with
// one row, and didSelectRowAtIndexPath turns a tap on it into a retry.
void AMMasterViewController::showEmptyTable(const std::string& message) {
  tableIsEmpty = true;
  emptyTableMessage = message + "\nTap here to retry";
  if (masterTableView) masterTableView->reloadData();
}

void AMMasterViewController::showRefreshButton() {
  if (cacheExpiry == 0 || !showReloadButton) return;
  auto item = navigationItem();
  // A right-hand button that is already there is only enabled again, whatever its action; a
  // refresh button is made just when the place is free.
  if (item->rightBarButtonItem) {
    item->rightBarButtonItem->enabled = true;
    return;
  }
  // The button's action holds the controller weakly, so the two do not keep each other alive, and
  // a tap after the controller has gone does nothing.
  std::weak_ptr<AMMasterViewController> weak = sharedAs<AMMasterViewController>();
  item->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Refresh, [weak] {
    if (auto self = weak.lock()) self->refreshData();
  });
}

// Disables the button rather than removing it, so showRefreshButton can bring the same one back
// when the load ends.
void AMMasterViewController::hideRefreshButton() {
  if (cacheExpiry == 0 || !showReloadButton) return;
  if (auto& right = navigationItem()->rightBarButtonItem) right->enabled = false;
}

// --- connection

void AMMasterViewController::didReceiveResponse(platform::UrlConnection& c, const platform::UrlResponse& response) {
  if (isCurrent(c)) responseStatus_ = response.statusCode;
}

void AMMasterViewController::didReceiveData(platform::UrlConnection& c, const platform::Data& data) {
  // Data may arrive in several pieces, which are appended in order; pieces from a connection that
  // has been replaced are dropped.
  if (!isCurrent(c) || !activeDownload) return;
  note("Connection received data");
  *activeDownload += data;
}

void AMMasterViewController::didFailWithError(platform::UrlConnection& c, const platform::Error& error) {
  if (!isCurrent(c)) return;
  failLoad("Connection failed: " + error.message);
}

// Common ending of failed web loads. Clearing activeDownload lets loadData start again, and
// clearing connection lets a tap on the message row through; leaving either set would block the
// retry.
void AMMasterViewController::failLoad(const std::string& message) {
  note(message);
  showEmptyTable(message);
  if (activityIndicator) activityIndicator->stopAnimating();
  showRefreshButton();
  activeDownload.reset();
  connection.reset();
  connectionURL.clear();
}

// Ends both kinds of load: finished is the connection for a web reply and null for text from the
// cache. Web replies are checked for status and parsed content before they are stored.
void AMMasterViewController::connectionDidFinishLoading(platform::UrlConnection* finished) {
  if (finished && !isCurrent(*finished)) return;
  platform::Data text = activeDownload ? *activeDownload : platform::Data();
  note("jsonString: " + text);
  auto reply = ContentRequest::parseReply(text);
  if (finished) {
    // An error page or a broken reply is a failed load, never stored.
    if (!platform::isSuccessStatus(responseStatus_)) {
      failLoad("Connection failed: " + ContentRequest::statusError(responseStatus_).message);
      return;
    }
    if (!reply) {
      failLoad("Error: No data in feed");
      return;
    }
    // Has to come before connectionURL is cleared below, as that is the key the text is stored
    // under.
    if (cacheExpiry != 0) AMCache::writeDataToCacheUsingString(connectionURL, text);
  }
  connection.reset();
  connectionURL.clear();
  // Set before the rows are examined, because showEmptyTable sets it back to true when there are
  // none.
  tableIsEmpty = false;

  // These pointers lead into reply, so they hold only while it lives; fillSections copies the rows
  // into masterData. Array elements that are not objects are skipped: [{...}, 5, {...}] gives two
  // rows.
  std::vector<const platform::Value*> rows;
  if (reply && reply->is_array())
    for (const auto& element : *reply)
      if (element.is_object()) rows.push_back(&element);
  if (rows.empty()) {
    note("No data in feed");
    showEmptyTable("Error: No data in feed");
  }
  // Runs for an empty list too, so that rows of an earlier load do not linger in masterData.
  fillSections(rows);
  note("Sections: " + std::to_string(masterData.size()) + ", Rows: " + std::to_string(rows.size()));
  if (masterTableView) masterTableView->reloadData();
  if (activityIndicator) activityIndicator->stopAnimating();
  showRefreshButton();
  activeDownload.reset();
  connection.reset();
  platform::logInfo("Finished loading, master data " + std::to_string(masterData.size()));
  // Comes last because the decision needs the number of sections that fillSections has just
  // produced.
  if (enableSearch) buildSearchBarIfNeeded(rows.size());
}

// Keeps masterData and masterSections parallel: index n in one belongs to index n in the other.
// Sections appear in the order first met, and rows keep feed order within them. Rows marked B, A,
// B give the titles B, A with two rows and one row.
void AMMasterViewController::fillSections(const std::vector<const platform::Value*>& rows) {
  masterData.clear();
  masterSections.clear();
  if (!useSections) {
    masterSections.push_back(kDefaultSectionTitle);
    masterData.emplace_back();
    for (const auto* row : rows) masterData[0].push_back(*row);
    return;
  }
  for (const auto* row : rows) {
    const platform::Value* value = platform::find(*row, sectionKey);
    // Rows without the section key are gathered under an empty title instead of being dropped.
    std::string title = value ? platform::stringValue(*value) : "";
    auto at = std::find(masterSections.begin(), masterSections.end(), title);
    // Worked out before the push_back below, which may move the vector's storage and make the
    // iterator invalid. For a new title it equals the old size, which is the place the title then
    // takes.
    std::size_t index = static_cast<std::size_t>(at - masterSections.begin());
    if (at == masterSections.end()) masterSections.push_back(title);
    if (index >= masterData.size()) masterData.emplace_back();
    masterData[index].push_back(*row);
  }
}

// --- search

void AMMasterViewController::buildSearchBarIfNeeded(std::size_t rowCount) {
  // The bar is built at most once and then kept, even if a later load brings fewer rows.
  if (searchBar || !masterTableView) return;
  // An estimate from the default row height, without the heights single rows may ask for. With
  // 44-point rows and no sections, 10 rows give 440 and earn a bar in a 416-point table; 9 rows
  // give 396 and do not.
  double dataHeight = static_cast<double>(rowCount) * defaultRowHeight;
  if (useSections) dataHeight += static_cast<double>(masterData.size()) * masterTableView->sectionHeaderHeight;
  double tableHeight = masterTableView->frame().height();
  note("Table height: " + std::to_string(static_cast<int>(tableHeight)) +
       ", dataHeight: " + std::to_string(static_cast<int>(dataHeight)));
  if (dataHeight < tableHeight) return;

  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, 320, kSearchBarHeight));
  searchBar->textField()->autocorrection = false;
  searchBar->textField()->autocapitalizationType = platform::TextAutocapitalizationType::None;
  searchBar->textField()->keyboardType = platform::KeyboardType::ASCIICapable;
  searchBar->setDelegate(weakAs<platform::SearchBarDelegate>().lock());
  masterTableView->setTableHeaderView(searchBar);
  masterTableView->reloadData();

  platform::Rect f = masterTableView->frame();
  // Covers the main table except for the strip holding the search bar: a table at y 0 and 416 high
  // gives results at y 44 and 372 high. It stays hidden until something is typed.
  searchResultsTableView = std::make_shared<platform::TableView>(
      platform::Rect(f.x(), f.y() + kSearchBarHeight, f.width(), f.height() - kSearchBarHeight),
      platform::TableViewStyle::Plain);
  searchResultsTableView->hidden = true;
  searchResultsTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
  searchResultsTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  // Added beside the main table, not inside it, because its frame was worked out in the parent's
  // coordinates.
  if (auto parent = masterTableView->superview()) parent->addSubview(searchResultsTableView);
  // Scrolls the list down by the height of the bar, so the bar starts out of sight until the list
  // is pulled down.
  masterTableView->setContentOffset(platform::Point{0, kSearchBarHeight});
}

// Rebuilds the filtered copies from masterData on each change, so deleting a letter brings rows
// back. Only titles are searched, and a match may lie anywhere in them.
void AMMasterViewController::textDidChange(platform::SearchBar&, const std::string& searchText) {
  filteredData.clear();
  filteredSections.clear();
  if (searchText.empty()) {
    filteredData = masterData;
    filteredSections = masterSections;
  } else {
    icu::UnicodeString wanted = searchForm(searchText);
    for (std::size_t s = 0; s < masterData.size(); ++s) {
      Section matches;
      for (const auto& row : masterData[s])
        if (searchForm(platform::stringValue(row, titleKey)).indexOf(wanted) >= 0) matches.push_back(row);
      // Sections without a match are left out along with their titles, which keeps the two
      // filtered lists parallel.
      if (matches.empty()) continue;
      filteredData.push_back(std::move(matches));
      filteredSections.push_back(s < masterSections.size() ? masterSections[s] : "");
    }
  }
  note("Filtered to " + std::to_string(filteredData.size()) + " items");
  if (!searchResultsTableView) return;
  searchResultsTableView->hidden = searchText.empty();
  if (masterTableView) {
    // Taken afresh from the main table, whose frame may have changed since the results table was
    // made.
    platform::Rect f = masterTableView->frame();
    searchResultsTableView->setFrame(
        platform::Rect(f.x(), f.y() + kSearchBarHeight, f.width(), f.height() - kSearchBarHeight));
  }
  searchResultsTableView->reloadData();
}

void AMMasterViewController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  bar.setText("");
  // Called directly so that the results are hidden whether or not setText reports the change to
  // its delegate.
  textDidChange(bar, "");
  bar.resignFirstResponder();
}

// --- table

const platform::Value* AMMasterViewController::itemAt(const platform::TableView& tableView,
                                                      platform::IndexPath indexPath) const {
  // Gives null for the message row and for positions outside the data. The pointer leads into
  // masterData or filteredData, so it must not be kept across a load or a new search.
  if (tableIsEmpty) return nullptr;
  const auto& data = isSearchTable(tableView) ? filteredData : masterData;
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= data.size()) return nullptr;
  const auto& rows = data[static_cast<std::size_t>(indexPath.section)];
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(indexPath.row)];
}

int AMMasterViewController::numberOfSectionsInTableView(platform::TableView& tableView) {
  // The one section here and the one row in numberOfRowsInSection together make room for the
  // message cell; the two answers have to agree.
  if (tableIsEmpty) return 1;
  return static_cast<int>((isSearchTable(tableView) ? filteredData : masterData).size());
}

int AMMasterViewController::numberOfRowsInSection(platform::TableView& tableView, int section) {
  if (tableIsEmpty) return 1;
  const auto& data = isSearchTable(tableView) ? filteredData : masterData;
  if (section < 0 || static_cast<std::size_t>(section) >= data.size()) return 0;
  return static_cast<int>(data[static_cast<std::size_t>(section)].size());
}

std::string AMMasterViewController::titleForHeaderInSection(platform::TableView& tableView, int section) {
  if (tableIsEmpty || !useSections) return "";
  const auto& titles = isSearchTable(tableView) ? filteredSections : masterSections;
  if (section < 0 || static_cast<std::size_t>(section) >= titles.size()) return "";
  return titles[static_cast<std::size_t>(section)];
}

std::vector<std::string> AMMasterViewController::sectionIndexTitlesForTableView(platform::TableView& tableView) {
  if (tableIsEmpty || !showIndex) return {};
  return isSearchTable(tableView) ? filteredSections : masterSections;
}

// One cell is built on first use and kept; only its text is renewed, so it follows
// emptyTableMessage from one reload to the next.
std::shared_ptr<platform::TableViewCell> AMMasterViewController::messageCell() {
  if (!emptyTableCell) {
    // Before the view is loaded the screen width stands in, which avoids loading the view from
    // here.
    double width = isViewLoaded() ? view()->bounds().width() : platform::Screen::main().bounds().width();
    emptyTableCell = std::make_shared<platform::TableViewCell>();
    emptyTableCell->setFrame(platform::Rect(0, 0, width, defaultRowHeight));
    emptyTableLabel = std::make_shared<platform::Label>(platform::Rect(0, 0, width, 40));
    emptyTableLabel->textAlignment = platform::TextAlignment::Center;
    emptyTableLabel->numberOfLines = 0;
    emptyTableLabel->lineBreakMode = platform::LineBreakMode::WordWrap;
    emptyTableLabel->autoresizingMask = platform::ViewAutoresizingFlexibleHeight;
    emptyTableCell->contentView()->addSubview(emptyTableLabel);
  }
  emptyTableLabel->text = emptyTableMessage.empty() ? "Loading data... please wait" : emptyTableMessage;
  return emptyTableCell;
}

// Measures the same text that messageCell shows, so the waiting text must be identical in both.
// The result is the wrapped height plus 20, but at least the default row height: with a default of
// 44, a text 18 high gives 44 and one 54 high gives 74.
double AMMasterViewController::messageRowHeight() const {
  std::string message = emptyTableMessage.empty() ? "Loading data... please wait" : emptyTableMessage;
  // The table may ask for the height before the message cell exists; a new label's default font is
  // used then.
  platform::Font font = emptyTableLabel ? emptyTableLabel->font : platform::Label().font;
  double height = platform::measureText(message, font, kMessageWidth, platform::LineBreakMode::WordWrap).height + 20;
  if (logMessages) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", height);
    platform::logInfo(std::string("rowHeight: ") + buf + " for message " + message);
  }
  return std::max(height, static_cast<double>(defaultRowHeight));
}

std::shared_ptr<platform::TableViewCell> AMMasterViewController::makeCell() {
  std::shared_ptr<platform::TableViewCell> cell;
  // With the nib flag set, masterTableCellClass names a layout; otherwise it names a registered
  // class. If neither yields a cell, the standard subtitle cell below is used, so the result is
  // never null.
  if (masterTableCellUsesNib) {
    cell = std::dynamic_pointer_cast<platform::TableViewCell>(
        platform::LayoutRegistry::shared().load(masterTableCellClass, *this));
  } else if (masterTableCellClass != "UITableViewCell") {
    cell = platform::ClassRegistry::shared().createAs<platform::TableViewCell>(masterTableCellClass);
  }
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Subtitle, "Cell");
  return cell;
}

std::shared_ptr<platform::TableViewCell> AMMasterViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                     platform::IndexPath indexPath) {
  if (tableIsEmpty) {
    if (indexPath.row == 0 && indexPath.section == 0) return messageCell();
    return std::make_shared<platform::TableViewCell>();
  }
  const platform::Value* item = itemAt(tableView, indexPath);
  auto cell = tableView.dequeueReusableCell("Cell");
  if (!cell) cell = makeCell();
  if (!item) return cell;

  // A row can be tapped only if it has an id that is not null. willSelectRowAtIndexPath applies
  // the same rule, so the two must change together.
  const platform::Value* id = platform::find(*item, idKey);
  bool selectable = id && !id->is_null();
  cell->userInteractionEnabled = selectable;
  cell->selectionStyle =
      selectable ? platform::TableViewCellSelectionStyle::Blue : platform::TableViewCellSelectionStyle::None;
  cell->accessoryType = selectable && !platform::Screen::main().isPad()
                            ? platform::TableViewCellAccessoryType::DisclosureIndicator
                            : platform::TableViewCellAccessoryType::None;
  bool odd = indexPath.row % 2 == 0;  // the first row counts as odd
  if (useAlternatingBackgroundColours) {
    // Striped tables show no arrow, even on rows that can be selected.
    cell->accessoryType = platform::TableViewCellAccessoryType::None;
    cell->contentView()->backgroundColor = odd ? oddRowColour : evenRowColour;
  }
  populateCell(cell, *item, indexPath);
  // Comes after populateCell so that the row colours win over those it may have set. Only labels
  // directly inside the content view are reached.
  if (useTextColours) {
    for (const auto& sub : cell->contentView()->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(sub))
        label->textColor = odd ? oddRowTextColour : evenRowTextColour;
  }
  return cell;
}

void AMMasterViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                          const platform::Value& item, platform::IndexPath) {
  cell->textLabel()->text = platform::stringValue(item, titleKey);
  if (auto& detail = cell->detailTextLabel()) detail->text = platform::stringValue(item, subtitleKey);
  // Assigned even when there is no image, because a reused cell would otherwise still show that of
  // its previous row.
  cell->imageView()->image =
      platform::isNonEmptyString(item, localImageKey) ? resourceImage(platform::stringValue(item, localImageKey)) : nullptr;
  if (platform::has(item, "titleLines"))
    cell->textLabel()->numberOfLines = static_cast<int>(platform::intValue(item, "titleLines"));
  if (cell->detailTextLabel() && platform::has(item, "subtitleLines"))
    cell->detailTextLabel()->numberOfLines = static_cast<int>(platform::intValue(item, "subtitleLines"));
}

std::optional<double> AMMasterViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                     platform::IndexPath indexPath) {
  if (tableIsEmpty) return messageRowHeight();
  const platform::Value* item = itemAt(tableView, indexPath);
  // A height given in the feed wins over the default; a JSON null counts as not given.
  if (item) {
    const platform::Value* height = platform::find(*item, rowHeightKey);
    if (height && !height->is_null()) return platform::doubleValue(*height);
  }
  return static_cast<double>(defaultRowHeight);
}

void AMMasterViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                             platform::IndexPath indexPath) {
  // Cells from a layout keep the label backgrounds designed there, and the message row is not
  // striped.
  if (tableIsEmpty || !useAlternatingBackgroundColours || masterTableCellUsesNib) return;
  platform::Color colour = indexPath.row % 2 == 0 ? oddRowColour : evenRowColour;
  cell.textLabel()->backgroundColor = colour;
  if (cell.detailTextLabel()) cell.detailTextLabel()->backgroundColor = colour;
}

std::optional<platform::IndexPath> AMMasterViewController::willSelectRowAtIndexPath(platform::TableView& tableView,
                                                                                   platform::IndexPath indexPath) {
  // The message row stays selectable, as its tap is what starts a retry.
  if (tableIsEmpty) return indexPath;
  const platform::Value* item = itemAt(tableView, indexPath);
  const platform::Value* id = item ? platform::find(*item, idKey) : nullptr;
  // Returning nothing refuses the selection, so didSelectRowAtIndexPath is not reached for rows
  // without an id.
  if (!id || id->is_null()) return std::nullopt;
  return indexPath;
}

void AMMasterViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  note("Touched row: " + std::to_string(indexPath.row));
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A retry starts only when no connection is open, so taps on the waiting text during a web load
  // do nothing.
  if (tableIsEmpty && indexPath.row == 0 && !connection) refreshData();
}

}  // namespace zv
