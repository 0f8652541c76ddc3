/*
 * Drives a table of album records whose source is left to the subclass. Loading the view creates
 * the queue and the spinner; loadData then calls the subclass's startChain once, and its steps go
 * through fetchText and end in showAlbums, stopSpinner or failChain. The list behind albums() is
 * shared by the loading steps, the row methods and the tap handler, which writes the opened record
 * back to it. The chainStarted_ flag guards against a second chain, so it must be cleared before
 * another load can begin.
 */
#include "features/media/AlbumListViewController.h"

#include "features/media/GalleryCoverFlowViewController.h"
#include "features/media/GalleryViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "features/media/FlickrTableCell.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace zv {

AlbumListViewController::AlbumListViewController() = default;

// The queue is null until the view has loaded, so a screen that was never shown has nothing to
// cancel.
AlbumListViewController::~AlbumListViewController() {
  if (downloadQueue) downloadQueue->cancelAllOperations();
}

void AlbumListViewController::viewDidLoad() {
  // The list base gets no feed of its own: the rows are the albums.
  feedURL.clear();
  logMessages = false;
  // Created before the base's viewDidLoad at the end of this method: fetchText drops a request
  // when there is no queue, so a load begun earlier would fetch nothing.
  downloadQueue = std::make_unique<platform::OperationQueue>();
  downloadQueue->setMaxConcurrentOperationCount(1);
  if (!spiner) {
    spiner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    spiner->setFrame(platform::Rect(0, 0, 37, 37));
    spiner->hidesWhenStopped = true;
  }
  auto root = view();
  root->addSubview(spiner);
  // The centre is in the root's own coordinates, so bounds are used, not the frame. With bounds of
  // 320 by 480 it is (160, 240), which puts the 37-point spinner's corner at (141.5, 221.5).
  spiner->setCenter(platform::Point{root->bounds().midX(), root->bounds().midY()});
  spiner->startAnimating();
  PullToRefreshTableViewController::viewDidLoad();
}

void AlbumListViewController::viewDidUnload() {
  if (downloadQueue) downloadQueue->cancelAllOperations();
  chainStarted_ = false;
  PullToRefreshTableViewController::viewDidUnload();
}

// The cache argument is ignored. The flag is set before startChain runs, so a call made from
// inside the chain returns at once.
void AlbumListViewController::loadData(bool) {
  if (chainStarted_) return;
  chainStarted_ = true;
  startChain();
}

std::string AlbumListViewController::settingsAddress(const std::string& name) const {
  return ContentRequest::feedURL(
      name, ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
}

// The queued closure holds the screen weakly, so a waiting fetch doesn't keep it alive. Handlers
// receive the screen as an argument and need not capture it themselves, which would defeat that.
void AlbumListViewController::fetchText(const std::string& url,
                                        std::function<void(AlbumListViewController&, const std::string&)> handle) {
  if (!downloadQueue) return;
  std::weak_ptr<AlbumListViewController> weak = sharedAs<AlbumListViewController>();
  downloadQueue->addOperation(fetchTextOnMainThread(url, [weak, handle](const std::string& text) {
    if (auto self = weak.lock()) handle(*self, text);
  }));
}

// Appends instead of replacing, so a chain may call this once per batch: 3 albums and then 2 give
// 5 rows.
void AlbumListViewController::showAlbums(std::vector<platform::Value> found) {
  auto& list = albums();
  for (auto& album : found) list.push_back(std::move(album));
  if (masterTableView) masterTableView->reloadData();
  stopSpinner();
}

void AlbumListViewController::stopSpinner() {
  if (spiner) spiner->stopAnimating();
}

void AlbumListViewController::failChain() {
  stopSpinner();
  if (!isViewLoaded()) return;
  std::weak_ptr<AlbumListViewController> weak = sharedAs<AlbumListViewController>();
  LoadFailureNotice::show(*view(), [weak] {
    auto self = weak.lock();
    // A tap counts only while a chain is marked as started; after viewDidUnload has cleared the
    // flag it does nothing.
    if (!self || !self->chainStarted_) return;
    LoadFailureNotice::hide(*self->view());
    if (self->downloadQueue) self->downloadQueue->cancelAllOperations();
    self->albums().clear();
    if (self->masterTableView) self->masterTableView->reloadData();
    if (self->spiner) self->spiner->startAnimating();
    // Must come before loadData, which would otherwise return early and leave the spinner turning
    // with no fetch behind it.
    self->chainStarted_ = false;
    self->loadData(false);
  });
}

std::optional<double> AlbumListViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) {
  return FlickrTableCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> AlbumListViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                      platform::IndexPath indexPath) {
  // A pull starts no fetch once the chain has begun, so the refresh state is ended here, as rows
  // are built.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto cell = std::dynamic_pointer_cast<FlickrTableCell>(tableView.dequeueReusableCell(FlickrTableCell::kReuseIdentifier));
  if (!cell)
    cell = std::dynamic_pointer_cast<FlickrTableCell>(platform::LayoutRegistry::shared().load(cellInterfaceFile(), *this));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  auto background = std::make_shared<platform::View>(cell->bounds());
  background->backgroundColor = rowColour(indexPath.row);
  cell->setBackgroundView(background);
  const auto& list = albums();
  // A negative row becomes a huge unsigned number, so the single comparison below rejects it too.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= list.size()) return cell;
  const platform::Value& album = list[row];
  if (album.is_object() && album.contains("title")) {
    cell->lblTitle->text = platform::stringValue(album, "title");
    const platform::Value* description = platform::find(album, "description");
    // A missing or null description sets empty text, which also clears what a reused cell showed
    // before.
    cell->lblDesc->text = description && !description->is_null() ? platform::stringValue(*description) : "";
    cell->lblDate->text = localizedString("Total Images") + ": " + platform::stringValue(album, "count_photos");
    std::string url = platform::stringValue(album, "url");
    if (!url.empty()) {
      cell->cellImageView->image = cachedImageForURL(url, cell, indexPath);
    } else {
      auto bundle = platform::Bundle::mainBundle();
      auto path = bundle ? bundle->pathForResource("rss-placed", "png") : std::nullopt;
      cell->cellImageView->image = path ? platform::Image::fromFile(*path) : nullptr;
    }
    for (const auto& label : {cell->lblTitle, cell->lblDesc, cell->lblDate}) label->textColor = rowTextColour(indexPath.row);
  }
  return cell;
}

std::string AlbumListViewController::galleryInterfaceFile(GalleryType type) const {
  return type == kCoverFlow ? GalleryCoverFlowViewController::kInterfaceFile : GalleryViewController::kInterfaceFile;
}

void AlbumListViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto& list = albums();
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (list.empty() || row >= list.size()) return;
  platform::Value album = albumForGallery(list[row]);
  // The prepared record replaces the listed one, so opening the same row again hands
  // albumForGallery its own earlier result.
  list[row] = album;
  std::shared_ptr<platform::ViewController> gallery;
  if (galleryType == kCoverFlow) {
    auto coverFlow = std::make_shared<GalleryCoverFlowViewController>();
    coverFlow->layoutName = galleryInterfaceFile(kCoverFlow);
    coverFlow->loadFromThirdPartyAPI = true;
    coverFlow->dictionaryFORAPI = album;
    gallery = coverFlow;
  } else {
    auto grid = std::make_shared<GalleryViewController>();
    grid->layoutName = galleryInterfaceFile(kGrid);
    grid->loadFromThirdPartyAPI = true;
    grid->dictionaryFORAPI = album;
    gallery = grid;
  }
  listings::openScreen(*this, gallery);
}

}  // namespace zv
