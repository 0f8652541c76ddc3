/*
 * Runs a list screen: it loads a feed from the cache or the network, sorts the reply's rows into
 * sections, shows them in a table and lets people search them by title. loadData empties the table
 * and starts a FeedLoad, whose result goes through feedArrived to connectionDidFinishLoading or
 * didFailWithError. Both ways stop the indicator, bring back the refresh button and unset
 * activeDownload, which blocks a second load until then. tableIsEmpty, not masterData, tells
 * whether there are rows to show, because the old rows stay in masterData until a new reply
 * replaces them. A background picture and the search bar are added once rows are in place.
 */
#include "framework/screens/AMMasterViewController.h"

#include <algorithm>
#include <unordered_map>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/screens/ScreenFeed.h"
#include "platform/foundation/Log.h"

namespace zv {
namespace {

constexpr double kSearchBarHeight = 44;

// Case- and diacritic-blind form of a text: decomposed, marks dropped, case folded.
icu::UnicodeString searchForm(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8(text);
  // Decomposing splits an accented letter into its base letter and marks, which the loop below
  // then drops: "É" becomes "E" plus an accent, then "E", then "e" after folding. If the
  // normalizer is not to be had, the text goes on undecomposed and still matches apart from
  // precomposed accents.
  if (U_SUCCESS(status)) decomposed = nfd->normalize(decomposed, status);
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    // Steps over one or two UTF-16 units, so a character outside the basic plane is read whole and
    // not as two halves.
    i += U16_LENGTH(c);
  }
  out.foldCase();
  return out;
}

}  // namespace

AMMasterViewController::AMMasterViewController() = default;
AMMasterViewController::AMMasterViewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

AMMasterViewController::~AMMasterViewController() {
  // The listener holds a plain reference to this screen, so it must be let go before the members
  // it uses are destroyed.
  dropFeedBackground();
  if (operationQueue) {
    operationQueue->cancelAllOperations();
    // Reads under way end on their own time-out at worst; the queue lets
    // go of itself on a worker afterwards instead of holding up the main thread.
    if (operationQueue->operationCount() > 0) {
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
  // A table from the layout file is kept when it really sits in this view; otherwise a table
  // filling the whole view is made.
  if (!masterTableView || !masterTableView->isDescendantOfView(root.get())) {
    masterTableView = std::make_shared<platform::TableView>(root->bounds(), platform::TableViewStyle::Plain);
    masterTableView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    root->addSubview(masterTableView);
  }
}

void AMMasterViewController::viewDidLoad() {
  tableIsEmpty = true;
  // Fills in just the keys still empty, so a subclass that sets its own keys before calling the
  // base viewDidLoad keeps them.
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
  // A table that already has a data source keeps both its data source and its delegate.
  if (masterTableView && !masterTableView->dataSource()) {
    masterTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
    masterTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  }
  // The feed fields are read here, so a subclass must set feedURL and cacheExpiry before it calls
  // this method. The keys and row height above must also be ready, since a cached reply can fill
  // the table right away.
  loadData();
  if (useAlternatingBackgroundColours && masterTableView) masterTableView->backgroundColor = evenRowColour;
  ViewController::viewDidLoad();
  // A masterTableFrame of width 0 counts as not set and leaves the table where the layout put it.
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
  if (isViewLoaded()) {
    auto root = view();
    // The indicator outlives an unloaded view, so it is added again when its superview is not the
    // present root.
    if (activityIndicator->superviewPointer() != root.get()) root->addSubview(activityIndicator);
    activityIndicator->setCenter(platform::Point{root->bounds().midX(), root->bounds().midY()});
  }
  activityIndicator->startAnimating();
  hideRefreshButton();
  // The flag is set before the reload so the table stops showing the old rows. masterData itself
  // is not cleared here; fillSections does that once a usable reply has come.
  tableIsEmpty = true;
  if (masterTableView) masterTableView->reloadData();

  if (feedURL.empty()) {
    note("No feed URL specified");
    showEmptyTable("No feed URL specified");
    activityIndicator->stopAnimating();
    return;
  }
  note("Feed URL: " + feedURL);
  // The indicator started above keeps turning, and the refresh button stays hidden, until the load
  // already under way ends.
  if (activeDownload) {
    // The cache is not consulted either: a second reply must not end the load under way.
    note("Already an active download");
    return;
  }
  // When the cache serves the reply, activeDownload is never set and the network is left alone.
  if (useCache && cacheExpiry != 0 && loadDataFromCache(feedURL)) return;
  loadDataFromWeb(feedURL);
}

void AMMasterViewController::refreshData() {
  // cachedImages is keyed by picture address and is the list of what to delete, so the stored
  // copies go first and the map is cleared last.
  for (const auto& [url, image] : cachedImages) AMCache::deleteFromCache(url);
  cancelImageDownloads();
  cachedImages.clear();
  loadData(false);
}

bool AMMasterViewController::loadDataFromCache(const std::string& url) {
  note("Loading data from cache");
  // loadData checks this too; the test here covers a direct call.
  if (cacheExpiry == 0) {
    platform::logInfo("cacheExpiry is zero");
    return false;
  }
  return feedLoad.fromCache({url, cacheExpiry, {}, std::nullopt},
                            [this](FeedResult result) { feedArrived(std::move(result)); });
}

void AMMasterViewController::loadDataFromWeb(const std::string& url) {
  note("Loading data from web");
  if (activeDownload) {
    note("Already an active download");
    return;
  }
  // Marked as busy before the request starts, so any further load is turned away from this point
  // on. The address is kept because connectionDidFinishLoading may have to delete the stored
  // reply.
  activeDownload = platform::Data();
  connectionURL = url;
  // The load is this screen's member and ends with it: no call reaches a closed screen.
  feedLoad.fromNetwork({url, cacheExpiry, {}, std::nullopt}, [this](FeedResult result) { feedArrived(std::move(result)); });
}

// finished_ is handed over to hold the result, which connectionDidFinishLoading reads from there.
void AMMasterViewController::feedArrived(FeedResult result) { deliverFeedResult(*this, finished_, std::move(result)); }

void AMMasterViewController::showEmptyTable(const std::string& message) {
  tableIsEmpty = true;
  emptyTableMessage = LoadFailureNotice::withRetry(message);
  if (masterTableView) masterTableView->reloadData();
}

void AMMasterViewController::showRefreshButton() { showScreenRefreshButton(*this); }

void AMMasterViewController::hideRefreshButton() { hideScreenRefreshButton(*this); }

// --- the end of a load

void AMMasterViewController::didFailWithError(const platform::Error& error) {
  // The detail goes to the log alone; the message goes to failLoad, which logs it as well and
  // shows people a general notice.
  if (!error.detail.empty()) note("Connection failed: " + error.detail);
  failLoad("Connection failed: " + error.message);
}

void AMMasterViewController::failLoad(const std::string& message) {
  note(message);
  // What went wrong (the platform's words for a lost connection, a status)
  // is for the log; people read one notice in the app's words, which fits
  // the message row with its retry line at phone width.
  showEmptyTable(localizedString(LoadFailureNotice::kMessage));
  if (activityIndicator) activityIndicator->stopAnimating();
  // tableIsEmpty is set by now, so a failed load can put up the fixed backgroundImage but never
  // starts a picture named by older rows.
  dressFeedBackground();
  showRefreshButton();
  // Without this, loadData would take the ended load for one still running and refuse each retry.
  activeDownload.reset();
  connectionURL.clear();
}

void AMMasterViewController::connectionDidFinishLoading() {
  // There is nothing to read unless a result was handed in through feedArrived.
  if (!finished_) return;
  FeedResult& result = *finished_;
  if (logMessages) note("jsonString: " + result.body);
  if (auto failed = replyFailure(result, "Error: No data in feed")) {
    failLoad(*failed);
    return;
  }
  // These point into the reply held by finished_, so the rows can be moved out instead of copied.
  // Elements that are not objects are skipped: [3, {"id":"7"}] gives one row.
  std::vector<platform::Value*> replyRows;
  if (result.reply->is_array())
    for (auto& element : *result.reply)
      if (element.is_object()) replyRows.push_back(&element);
  // A reply that is no list ({} or an error object), or a list of no rows,
  // means nothing: the list could not be loaded, as with a cut reply, and it
  // is not kept to be served again.
  if (replyRows.empty() && !(result.reply->is_array() && result.reply->empty())) {
    // A reply such as {} or [1, 2] ends here, while [] goes on as a valid list without rows.
    // connectionURL must still be set at this point, as it names the stored copy to delete;
    // failLoad clears it.
    if (!result.fromCache && !connectionURL.empty() && cacheExpiry != 0) AMCache::deleteFromCache(connectionURL);
    failLoad("No data in feed: a reply that is no list");
    return;
  }
  connectionURL.clear();
  tableIsEmpty = false;
  // For [] the flag just cleared is set again by showEmptyTable. The rest still runs, so the
  // button returns and didFinishFeed is called with no rows.
  if (replyRows.empty()) {
    note("No data in feed");
    showEmptyTable("Error: No data in feed");
  }
  // The rows move into the sections; the hook below sees them where they now are.
  const std::vector<const platform::Value*> rows = fillSections(replyRows);
  note("Sections: " + std::to_string(masterData.size()) + ", Rows: " + std::to_string(rows.size()));
  if (masterTableView) masterTableView->reloadData();
  if (activityIndicator) activityIndicator->stopAnimating();
  dressFeedBackground();
  showRefreshButton();
  // Unset before the hook below, so an override of didFinishFeed that starts another load is not
  // turned away as a second one.
  activeDownload.reset();
  platform::logInfo("Finished loading, master data " + std::to_string(masterData.size()));
  if (enableSearch) buildSearchBarIfNeeded(rows.size());
  didFinishFeed(rows);
}

std::vector<const platform::Value*> AMMasterViewController::fillSections(const std::vector<platform::Value*>& rows) {
  masterData.clear();
  masterSections.clear();
  // Pointers to the rows in their new places, in reply order even when sections regroup them. They
  // hold until the next fillSections clears masterData.
  std::vector<const platform::Value*> placed;
  placed.reserve(rows.size());
  if (!useSections) {
    masterSections.push_back(kDefaultSectionTitle);
    masterData.emplace_back();
    // Room for all rows is made first: if the vector grew while being filled, the rows would move
    // and the pointers in placed would dangle.
    masterData[0].reserve(rows.size());
    for (auto* row : rows) {
      masterData[0].push_back(std::move(*row));
      placed.push_back(&masterData[0].back());
    }
    return placed;
  }
  // Each section is sized first, so the rows moved in stay where they were put.
  std::unordered_map<std::string, std::size_t> indexOfTitle;
  // The first pass gives each row a section number and counts the rows per section; the second
  // moves them. Titles B, A, B give sections B and A, sectionOfRow 0, 1, 0 and rowsInSection 2, 1.
  std::vector<std::size_t> sectionOfRow;
  std::vector<std::size_t> rowsInSection;
  sectionOfRow.reserve(rows.size());
  for (auto* row : rows) {
    const platform::Value* value = platform::find(*row, sectionKey);
    // Rows without the section key share one section with an empty title.
    std::string title = value ? platform::stringValue(*value) : "";
    // A new title gets the next free index, so sections stand in the order in which they first
    // appear in the reply. The title is copied back from the map's key below because the local
    // string may have been moved from.
    auto [at, added] = indexOfTitle.try_emplace(std::move(title), masterSections.size());
    if (added) {
      masterSections.push_back(at->first);
      rowsInSection.push_back(0);
    }
    sectionOfRow.push_back(at->second);
    ++rowsInSection[at->second];
  }
  // All sections exist before a row is moved in, so the outer vector does not grow while pointers
  // are being taken.
  masterData.resize(masterSections.size());
  for (std::size_t s = 0; s < masterData.size(); ++s) masterData[s].reserve(rowsInSection[s]);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto& section = masterData[sectionOfRow[i]];
    section.push_back(std::move(*rows[i]));
    placed.push_back(&section.back());
  }
  return placed;
}

// --- the feed background

class AMMasterViewController::FeedBackgroundListener : public AsyncImageViewDelegate {
 public:
  // Passes the end of the background load on to the screen, so the screen need not be the loader's
  // delegate itself.
  explicit FeedBackgroundListener(AMMasterViewController& screen) : screen_(screen) {}
  void finishedLoadingAnImage(AsyncImageView& view) override { screen_.feedBackgroundLoaded(view); }
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  // The screen owns this listener and lets it go (and the loader with it) before it ends.
  AMMasterViewController& screen_;
};

// Hook for subclasses, called last in a successful load. The pointers lead into masterData, so an
// override must not keep them past the next reply.
void AMMasterViewController::didFinishFeed(const std::vector<const platform::Value*>&) {}

void AMMasterViewController::dressFeedBackground() {
  if (!useFeedBackground || !isViewLoaded()) return;
  // A fixed picture wins over one named by the feed. The table's own colour is cleared, as it
  // would otherwise cover the view behind it.
  if (backgroundImage) {
    if (!masterTableView) return;
    masterTableView->backgroundColor = platform::Color::clear();
    auto picture = std::make_shared<platform::ImageView>(backgroundImage);
    picture->setFrame(masterTableView->bounds());
    masterTableView->setBackgroundView(picture);
    return;
  }
  // Only a reply with rows has a first row to name a background.
  if (tableIsEmpty || masterData.empty() || masterData.front().empty()) return;
  startFeedBackground(masterData.front().front());
}

std::shared_ptr<platform::Image> AMMasterViewController::feedBackgroundPicture() const {
  // Null until a loader exists and its picture has come.
  return backgroundImageView && backgroundImageView->myImageView ? backgroundImageView->myImageView->image : nullptr;
}

void AMMasterViewController::startFeedBackground(const platform::Value& first) {
  // A first row without a "background" text returns before anything is dropped, so a background
  // from an earlier reply stays.
  if (!platform::isNonEmptyString(first, "background")) return;
  platform::Rect shown = view()->bounds();
  auto loader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, shown.width(), shown.height()), false);
  loader->backgroundColor = platform::Color::clear();
  loader->tag = kBackgroundTag;
  // Must come before the new listener is made, since it also resets backgroundListener_. The
  // member keeps the listener alive, as the loader does not own its delegate.
  dropFeedBackground();
  backgroundListener_ = std::make_shared<FeedBackgroundListener>(*this);
  loader->delegate = backgroundListener_;
  backgroundImageView = loader;
  // Rows already filled from this reply turn translucent now, not at the next reload.
  if (masterTableView) masterTableView->reloadData();
  // Started last, so the delegate and backgroundImageView are in place however soon the picture
  // comes.
  loader->loadImageFromURL(platform::stringValue(first, "background"));
}

void AMMasterViewController::feedBackgroundLoaded(AsyncImageView& loaded) {
  // Lets through the background loader alone, which startFeedBackground tagged.
  if (loaded.tag != kBackgroundTag) return;
  if (masterTableView) {
    masterTableView->backgroundColor = platform::Color::clear();
    masterTableView->setBackgroundView(loaded.myImageView);
  }
  // The picture is in place, so the loader has nothing more to report to the screen.
  loaded.delegate.reset();
}

void AMMasterViewController::dropFeedBackground() {
  // The loader goes first, so that it is no longer loading when its listener is destroyed.
  listings::dropLoader(backgroundImageView);
  backgroundListener_.reset();
}

void AMMasterViewController::viewDidUnload() {
  ViewController::viewDidUnload();
  // The table the picture was meant for goes with the view, so a load still under way is dropped.
  dropFeedBackground();
}

// --- search

void AMMasterViewController::buildSearchBarIfNeeded(std::size_t rowCount) {
  // Built once and kept: later loads find searchBar set and leave it as it is.
  if (searchBar || !masterTableView) return;
  // Estimates the height of the list to see whether it fills the table. At 44 a row, 20 rows make
  // 880, more than a table 416 high, so the bar is built; 5 rows make 220 and get none. Sections
  // add their header heights.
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
  searchBar->cancelButton()->setTitle(localizedString("Cancel"));
  searchBar->setDelegate(weakAs<platform::SearchBarDelegate>().lock());
  masterTableView->setTableHeaderView(searchBar);
  masterTableView->reloadData();

  // The results table covers the list but leaves the bar free: a list at y 0 with height 416 gives
  // results at y 44 with height 372. It is added to the list's parent, so it does not scroll with
  // the list.
  platform::Rect f = masterTableView->frame();
  searchResultsTableView = std::make_shared<platform::TableView>(
      platform::Rect(f.x(), f.y() + kSearchBarHeight, f.width(), f.height() - kSearchBarHeight),
      platform::TableViewStyle::Plain);
  searchResultsTableView->hidden = true;
  searchResultsTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
  searchResultsTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  if (auto parent = masterTableView->superview()) parent->addSubview(searchResultsTableView);
  // Scrolls the list by the bar's height, so the bar starts just out of sight above the first row
  // and appears when the list is pulled down.
  masterTableView->setContentOffset(platform::Point{0, kSearchBarHeight});
}

void AMMasterViewController::textDidChange(platform::SearchBar&, const std::string& searchText) {
  filteredData.clear();
  filteredSections.clear();
  // Without search text the filtered lists are full copies and the results table is hidden below,
  // so the main list shows again.
  if (searchText.empty()) {
    filteredData = masterData;
    filteredSections = masterSections;
  } else {
    icu::UnicodeString wanted = searchForm(searchText);
    for (std::size_t s = 0; s < masterData.size(); ++s) {
      Section matches;
      // A row matches when its title contains the text anywhere, with both sides in search form:
      // "cafe" finds "Grand Café".
      for (const auto& row : masterData[s])
        if (searchForm(platform::stringValue(row, titleKey)).indexOf(wanted) >= 0) matches.push_back(row);
      // A section without matches is left out of both lists, so an index into filteredData names
      // the same section in filteredSections.
      if (matches.empty()) continue;
      filteredData.push_back(std::move(matches));
      filteredSections.push_back(s < masterSections.size() ? masterSections[s] : "");
    }
  }
  note("Filtered to " + std::to_string(filteredData.size()) + " items");
  if (!searchResultsTableView) return;
  searchResultsTableView->hidden = searchText.empty();
  if (masterTableView) {
    // Worked out anew at each change, because the list's frame may have changed since the results
    // table was made, for example through its flexible size.
    platform::Rect f = masterTableView->frame();
    searchResultsTableView->setFrame(
        platform::Rect(f.x(), f.y() + kSearchBarHeight, f.width(), f.height() - kSearchBarHeight));
  }
  searchResultsTableView->reloadData();
}

void AMMasterViewController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  bar.setText("");
  // Called directly with empty text, which restores the full lists and hides the results before
  // the keyboard is let go.
  textDidChange(bar, "");
  bar.resignFirstResponder();
}

}  // namespace zv
