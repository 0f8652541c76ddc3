// Base of every screen that lists a JSON array from the content server: the
// rows in sections, a one-row message while loading and after a failure (a
// tap retries), alternating row colours, an optional title search, and row
// images loaded on the screen's own queue. A subclass sets feedURL (query
// included), cacheExpiry and its cell class in its viewDidLoad before
// calling this one, and fills cells in populateCell. The screen owns its
// feed load, table and image queue; each holds the screen weakly.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/content/FeedLoad.h"
#include "framework/images/AMRemoteImageOperation.h"
#include "framework/images/AsyncImageView.h"
#include "framework/shell/RowColours.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class AMMasterViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::SearchBarDelegate,
                               public RowColours {
 public:
  ZV_CLASS_NAME(AMMasterViewController, ViewController)
  using Section = std::vector<platform::Value>;

  AMMasterViewController();
  explicit AMMasterViewController(std::string layoutName);
  ~AMMasterViewController() override;

  bool logMessages = false;
  // Sections of row dictionaries, parallel to masterSections (their titles).
  std::vector<Section> masterData;
  std::vector<std::string> masterSections;
  std::vector<Section> filteredData;
  std::vector<std::string> filteredSections;
  // The whole feed address, query included; empty: no request.
  std::string feedURL;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<platform::SearchBar> searchBar;
  // Shows filteredData over the list while the search text is not empty.
  std::shared_ptr<platform::TableView> searchResultsTableView;
  std::string emptyTableMessage;
  std::shared_ptr<platform::Label> emptyTableLabel;
  std::shared_ptr<platform::TableViewCell> emptyTableCell;
  // The feed request under way (network or cache).
  FeedLoad feedLoad;
  std::string connectionURL;
  // Set while a load is under way; a screen loading by itself sets it first
  // so the base starts no request.
  std::optional<platform::Data> activeDownload;
  // Row images: the screen's download queue (4 at a time) and, per image
  // URL, the loaded image or nullptr while its download is queued or running.
  std::shared_ptr<platform::OperationQueue> operationQueue;
  std::map<std::string, std::shared_ptr<platform::Image>> cachedImages;
  // The row downloads handed to the queue: one that has read its picture
  // but not yet handed it over is no longer the queue's, so cancelling the
  // downloads cancels it here.
  std::vector<std::weak_ptr<AMRemoteImageOperation>> rowImageReads;
  bool tableIsEmpty = true;
  bool enableSearch = false;
  bool useSections = false;
  bool showIndex = false;
  bool reloadWhenDecelerating = false;
  // Seconds a stored feed or row image stays good; 0: no cache, no refresh button.
  unsigned cacheExpiry = 0;
  bool showReloadButton = true;
  std::shared_ptr<platform::TableView> masterTableView;
  // Applied to the list table after the view loads, when wider than 0.
  platform::Rect masterTableFrame;
  // A class name in the class registry (or an interface file with
  // masterTableCellUsesNib); "UITableViewCell" is the subtitle-style cell.
  std::string masterTableCellClass = "UITableViewCell";
  bool masterTableCellUsesNib = false;
  unsigned defaultRowHeight = 44;
  std::string titleKey = "title";
  std::string subtitleKey = "subtitle";
  std::string idKey = "id";
  std::string sectionKey = "section";
  std::string rowHeightKey = "rowHeight";
  std::string localImageKey = "localImage";
  std::string remoteImageKey = "remoteImage";
  bool useAlternatingBackgroundColours = false;

  static constexpr int kImageQueueWidth = 4;
  static constexpr const char* kDefaultSectionTitle = "Default section";

  // --- loading
  void loadData() { loadData(true); }
  // Drops the row images, then loads from the network; the refresh
  // button's and the message row's action.
  virtual void refreshData();
  virtual void loadData(bool useCache);
  virtual void loadDataFromWeb(const std::string& url);
  // True when a fresh stored reply was served (synchronously).
  virtual bool loadDataFromCache(const std::string& url);
  // The table shows only the message row: message, a new line, "Tap here to retry".
  void showEmptyTable(const std::string& message);
  virtual void showRefreshButton();
  virtual void hideRefreshButton();

  // --- row images
  // The image to show now: loaded, from the URL-keyed cache, or the
  // placeholder while a download is queued; the row reloads on arrival.
  std::shared_ptr<platform::Image> cachedImageForURL(const std::string& url,
                                                     const std::shared_ptr<platform::TableViewCell>& cell,
                                                     std::optional<platform::IndexPath> indexPath);
  // Without a cell the whole table reloads on arrival.
  std::shared_ptr<platform::Image> cachedImageForURL(const std::string& url) {
    return cachedImageForURL(url, nullptr, std::nullopt);
  }
  // The row downloads' action, and the cached pictures' once decoded; an
  // override calls this one for results with data.
  virtual void didFinishLoadingImageWithResult(const AMRemoteImageResult& result);
  void reloadVisibleCells();
  // The application's "placeholder.png".
  static std::shared_ptr<platform::Image> placeholderImage();

  // --- screen
  void loadView() override;
  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;

  // --- table (the list table and the search results table)
  int numberOfSectionsInTableView(platform::TableView& tableView) override;
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::string titleForHeaderInSection(platform::TableView& tableView, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView& tableView) override;
  // Fills a cell from its row: title, subtitle, "localImage", line counts.
  virtual void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                            platform::IndexPath indexPath);
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) override;
  // Deselects; a tap on the message row reloads when no load is open; a
  // tap on a row of the list (not the message row) goes on to openRow.
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  // What a tap on one of the list's rows does: a list that opens the row's
  // detail overrides this (with listings::openScreen to show it) rather
  // than didSelectRowAtIndexPath. Nothing by default.
  virtual void openRow(platform::IndexPath indexPath) { (void)indexPath; }
  void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

  // --- search
  void textDidChange(platform::SearchBar& searchBar, const std::string& searchText) override;
  void searchBarCancelButtonClicked(platform::SearchBar& searchBar) override;

  // --- the end of a load. An override calls the base's first.
  // A reply arrived (from the network or the cache): shows its rows, or the
  // message row when the reply was an error page or not JSON.
  virtual void connectionDidFinishLoading();
  // Where the screen's FeedLoad hands its result: on to the two operations
  // above. A caller with a reply of its own (a fuzz target) may hand one in.
  void feedArrived(FeedResult result);
  // The transport failed: the message row with the error.
  virtual void didFailWithError(const platform::Error& error);
  // After connectionDidFinishLoading showed a good reply (rows or none): the
  // hook a list screen overrides to dress the finished list.
  virtual void didFinishFeed(const std::vector<const platform::Value*>& rows);

  // --- the feed background: a list screen gets it by setting useFeedBackground.
  // At the end of each load the first row's "background" (an image URL or
  // inline base64) loads and becomes the table's background view; while it
  // shows, the base tints each row half-transparent in its row colour.
  bool useFeedBackground = false;
  // A picture the list that opened this one hands over: shown behind the
  // table at the end of each load in place of the feed's own.
  std::shared_ptr<platform::Image> backgroundImage;
  // A screen with a row look of its own over the background clears this and
  // reads showsFeedBackground() in populateCell.
  bool tintRowsOverFeedBackground = true;
  bool showsFeedBackground() const { return backgroundImageView || backgroundImage; }
  // What the feed background shows, to hand to a list this one opens; null until it arrived.
  std::shared_ptr<platform::Image> feedBackgroundPicture() const;
  // Loads the feed background; made when a finished feed names one, kept
  // until the view unloads. Subclasses read it; the base alone sets it.
  std::shared_ptr<AsyncImageView> backgroundImageView;
  static constexpr int kBackgroundTag = 1999;

  // The row a table shows at indexPath (nullptr for none). A screen that
  // keeps its rows elsewhere (shared with others) overrides this and
  // numberOfRowsInSection together.
  virtual const platform::Value* itemAt(const platform::TableView& tableView, platform::IndexPath indexPath) const;

 protected:
  // Logged only with logMessages.
  void note(const std::string& message) const;
  bool isSearchTable(const platform::TableView& tableView) const {
    return searchResultsTableView && &tableView == searchResultsTableView.get();
  }
  void dropFeedBackground();

 private:
  void failLoad(const std::string& message);
  // Moves the reply's rows into masterData; answers where each now lies, in the reply's order.
  std::vector<const platform::Value*> fillSections(const std::vector<platform::Value*>& rows);
  void buildSearchBarIfNeeded(std::size_t rowCount);
  std::shared_ptr<platform::TableViewCell> makeCell();
  std::shared_ptr<platform::TableViewCell> messageCell();
  double messageRowHeight() const;
  void cancelImageDownloads();
  void ensureImageQueue();
  void downloadRowImage(const std::string& url, const std::shared_ptr<platform::TableViewCell>& cell,
                        std::optional<platform::IndexPath> indexPath);

  // The load's end: the handed picture, or the first row's background loading.
  void dressFeedBackground();
  void startFeedBackground(const platform::Value& first);
  void feedBackgroundLoaded(AsyncImageView& loaded);
  class FeedBackgroundListener;

  std::optional<FeedResult> finished_;
  std::shared_ptr<FeedBackgroundListener> backgroundListener_;
  // The identifier the rows' cells carry. A cell from an interface file names
  // its own, and a table pools each cell leaving the screen under that name:
  // asked for by another, the pool never gave one back and every reload added
  // a screenful of new cells to it for as long as the screen lived.
  std::string rowCellIdentifier_ = "Cell";
};

}  // namespace zv
