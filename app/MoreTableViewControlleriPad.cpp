/*
 * Lists the tab screens in viewControllers as table rows and fetches the pictures they need.
 * Loading the view sets tblView first, then viewDidLoad connects the table and starts the
 * background picture. Each row takes its icon from the screen's tab bar item; when there is none,
 * the icon is read from the cache or downloaded, stored on that item, and the row is reloaded to
 * show it. The tab bar item is thus where a finished icon is kept, while downloadImagesArray holds
 * the running downloads so that they can be cancelled when the view or the controller goes.
 */
#include "app/MoreTableViewControlleriPad.h"

#include <algorithm>

#include "app/MoreTableCellViewiPad.h"
#include "app/RootViewController.h"
#include "framework/content/AMCache.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ConnectionURL.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageQueues.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {

namespace {

std::shared_ptr<platform::View> buildList(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto table = std::make_shared<platform::TableView>(view->bounds(), platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  // The outlet is filled while the interface loads, so viewDidLoad finds the table there.
  if (auto* list = dynamic_cast<MoreTableViewControlleriPad*>(&owner)) list->tblView = table;
  return view;
}

// Without a root controller the answer is false, and the background name is then treated as a file
// name of the tab-bar layout.
bool isGridLayout() {
  auto root = rootController();
  return root && root->isPremiumDeisgn;
}

}  // namespace

MoreTableViewControlleriPad::MoreTableViewControlleriPad() : ViewController(kInterfaceFile) {}

// Cancelling touches only the download list, so it can run here, where a shared pointer to this
// object can no longer be made.
MoreTableViewControlleriPad::~MoreTableViewControlleriPad() { cancelDownloads(); }

void MoreTableViewControlleriPad::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, buildList);
  registry.add(MoreTableCellViewiPad::kInterfaceFile, MoreTableCellViewiPad::loadInterfaceFile);
}

// Both interface files are registered together, so finding the list's own name is enough to know
// that the cell's is there too. The result must be owned by a shared pointer, because viewDidLoad
// and the loaders pass this object on through sharedAs.
std::shared_ptr<MoreTableViewControlleriPad> MoreTableViewControlleriPad::create() {
  if (!platform::LayoutRegistry::shared().contains(kInterfaceFile)) registerInterfaceFiles();
  return std::make_shared<MoreTableViewControlleriPad>();
}

void MoreTableViewControlleriPad::viewDidLoad() {
  // Without a table nothing here applies, and the background picture is not requested either.
  if (!tblView) return;
  tblView->setDataSource(sharedAs<MoreTableViewControlleriPad>());
  tblView->setDelegate(sharedAs<MoreTableViewControlleriPad>());
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
  footer->backgroundColor = platform::Color::clear();
  tblView->setTableFooterView(footer);
  // A view loaded again after viewDidUnload starts with an empty download list; its rows ask for
  // missing icons anew.
  cancelDownloads();
  if (!moreBackgroundImage.empty()) loadBigImage();
}

void MoreTableViewControlleriPad::viewDidUnload() {
  cancelDownloads();
  tblView.reset();
  tblCell.reset();
  backgroundImage.reset();
}

// Finished operations need no cancelling and are only dropped. The list is empty afterwards, so a
// second call does nothing.
void MoreTableViewControlleriPad::cancelDownloads() {
  for (const auto& operation : downloadImagesArray) {
    if (operation->isFinished()) continue;
    operation->cancelDownloading();
  }
  downloadImagesArray.clear();
}

// --- the background picture

void MoreTableViewControlleriPad::loadBigImage() {
  std::string address =
      isGridLayout() ? moreBackgroundImage : RootViewController::moreBackgroundAddress(moreBackgroundImage);
  // A picture not in the cache comes back through imageLoaded; a cached one goes straight to
  // setBackgroundImageForTable once decoded.
  if (!AMCache::cachedDataExists(address)) {
    Commons::downloadImageWithHighPriorityURL(address, sharedAs<MoreTableViewControlleriPad>());
    return;
  }
  // Decoded on a worker; bytes that make no picture are fetched again.
  auto weak = weakAs<MoreTableViewControlleriPad>();
  // The weak pointer lets the screen close while the worker decodes; the picture is then dropped.
  decodeCachedImage(address, [weak, address](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self) return;
    if (image) self->setBackgroundImageForTable(image);
    else Commons::downloadImageWithHighPriorityURL(address, self);
  });
}

void MoreTableViewControlleriPad::imageLoaded(const AMRemoteImageResult& result) {
  // Comes before the picture is looked at, so the low-priority queue goes on even when the
  // download brought none.
  ImageQueues::resumeLowPriorityQueue();
  auto image = result.image;
  // Only a picture is kept: bytes that make none would hide it from the next load.
  if (image && result.url) AMCache::writeDataToCache(*result.url, *result.data);
  setBackgroundImageForTable(image);
  // Rows already built were drawn solid; reloading rebuilds their backgrounds with the alpha that
  // imageToLoad now selects.
  if (tblView) tblView->reloadData();
}

void MoreTableViewControlleriPad::setBackgroundImageForTable(const std::shared_ptr<platform::Image>& image) {
  // Set even before there is a table, since cellForRowAtIndexPath reads it to make row backgrounds
  // 0.7 opaque instead of solid.
  imageToLoad = true;
  if (!tblView) return;
  backgroundImage = std::make_shared<platform::ImageView>(image);
  backgroundImage->setFrame(platform::Rect(0, 0, 768, 931));
  backgroundImage->opaque = false;
  backgroundImage->alpha = 1;
  tblView->setBackgroundView(backgroundImage);
  tblView->backgroundColor = platform::Color::clear();
}

// --- row icons

std::shared_ptr<platform::Image> MoreTableViewControlleriPad::imageWithOverlayColor(
    const platform::Color& color, const std::shared_ptr<platform::Image>& image) const {
  // The grid's list is tinted too: its tiles' icons are white, and left as
  // they are they vanished on the light rows.
  return Commons::imageWithOverlayColor(color, image);
}

void MoreTableViewControlleriPad::loadImage(const std::string& address,
                                            const std::shared_ptr<platform::TableViewCell>& cell,
                                            platform::IndexPath indexPath) {
  // Queued here on the main thread, which alone touches downloadImagesArray.
  std::erase_if(downloadImagesArray, [](const auto& operation) { return operation->isFinished(); });
  // The operation is kept so that cancelDownloads can reach it. Finished ones were removed just
  // above, which stops the list growing as rows scroll by.
  downloadImagesArray.push_back(Commons::downloadImageWithHighPriorityURL(
      address, cell, indexPath, sharedAs<MoreTableViewControlleriPad>(),
      &MoreTableViewControlleriPad::didFinishLoadingImageWithResult));
}

void MoreTableViewControlleriPad::loadStoredImage(const std::string& address,
                                                  const std::shared_ptr<platform::TableViewCell>& cell,
                                                  platform::IndexPath indexPath) {
  // Decoded on a worker, then shown as a download would be; bytes that make no picture are fetched again.
  auto weak = weakAs<MoreTableViewControlleriPad>();
  readCachedRowPicture(address, cell, indexPath, [weak, address, indexPath](AMRemoteImageResult result) {
    auto self = weak.lock();
    if (!self) return;
    // The download starts only if the result still carries a cell to show the icon in.
    if (!result.image) {
      if (result.cell) self->loadImage(address, result.cell, indexPath);
      return;
    }
    self->didFinishLoadingImageWithResult(result);
  });
}

// Takes icons from both the network and the cache. The picture goes onto the screen's tab bar
// item, and the row's reload then reads it from there, so the icon is not requested a second time.
// A result without a picture changes no row, which also keeps a failed download from reloading and
// asking again in a loop.
void MoreTableViewControlleriPad::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  auto image = result.image;
  // Bytes that came from the cache are not written back to it.
  if (image && result.url && !result.fromCache) AMCache::writeDataToCache(*result.url, *result.data);
  if (image && result.cell && result.indexPath) {
    int row = result.indexPath->row;
    // The row was chosen when the request began, so it is checked against the list as it stands
    // now.
    if (row >= 0 && row < static_cast<int>(viewControllers.size())) {
      viewControllers[static_cast<std::size_t>(row)]->tabBarItem()->image = image;
      // A row with no cell at present needs no reload: it picks the icon up from the tab bar item
      // when the table next asks for it.
      if (tblView && tblView->cellForRowAtIndexPath(*result.indexPath))
        tblView->reloadRowsAtIndexPaths({*result.indexPath}, platform::TableViewRowAnimation::None);
    }
  }
  // Only a download calls for the queue to be resumed; a cache read does not.
  if (!result.fromCache) ImageQueues::resumeLowPriorityQueue();
}

// --- the table

int MoreTableViewControlleriPad::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(viewControllers.size());
}

std::shared_ptr<platform::TableViewCell> MoreTableViewControlleriPad::cellForRowAtIndexPath(platform::TableView& table,
                                                                                           platform::IndexPath path) {
  // "Cell" must match the reuse identifier given in MoreTableCellViewiPad's constructor, or no
  // cell would be found for reuse.
  auto cell = std::dynamic_pointer_cast<MoreTableCellViewiPad>(table.dequeueReusableCell("Cell"));
  if (!cell) {
    platform::LayoutRegistry::shared().load(MoreTableCellViewiPad::kInterfaceFile, *this);
    // Moving the cell out empties the outlet, so the next load cannot hand over this row's cell
    // again.
    cell = std::move(tblCell);
    if (!cell) cell = std::make_shared<MoreTableCellViewiPad>();
  }
  bool evenIndex = path.row % 2 == 0;
  auto background = std::make_shared<platform::View>(cell->bounds());
  // Rows count from 0 but the colours count from 1: path.row 0 is the first row and takes the odd
  // colour, path.row 1 the even one.
  background->backgroundColor = evenIndex ? oddRowColour : evenRowColour;
  background->alpha = imageToLoad ? 0.7 : 1.0;
  cell->setBackgroundView(background);
  if (cell->txtControllerName && useTextColours)
    cell->txtControllerName->textColor = evenIndex ? oddRowTextColour : evenRowTextColour;
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  if (path.row < 0 || path.row >= static_cast<int>(viewControllers.size())) return cell;

  const auto& screen = viewControllers[static_cast<std::size_t>(path.row)];
  if (cell->txtControllerName) cell->txtControllerName->text = screen->title();
  std::shared_ptr<platform::Image> icon = screen->tabBarItem()->image;
  std::string address = connectionURL(*screen);
  // The icon in the row's own text colour: black on a dark row vanished.
  const platform::Color iconColour =
      useTextColours ? (evenIndex ? oddRowTextColour : evenRowTextColour) : platform::Color::black();
  // With no icon yet the image is cleared, as a reused cell may still show another row's.
  if (cell->iconImage) cell->iconImage->image = icon ? imageWithOverlayColor(iconColour, icon) : nullptr;
  // Both ways end in didFinishLoadingImageWithResult, which reloads this row once the icon is on
  // the tab bar item.
  if (!icon && !address.empty()) {
    if (AMCache::cachedDataExists(address)) loadStoredImage(address, cell, path);
    else loadImage(address, cell, path);
  }
  return cell;
}

void MoreTableViewControlleriPad::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // Done before the range check, so the highlight fades even when the row opens nothing.
  table.deselectRowAtIndexPath(path, true);
  if (path.row < 0 || path.row >= static_cast<int>(viewControllers.size())) return;
  auto screen = viewControllers[static_cast<std::size_t>(path.row)];
  listings::openScreen(*this, screen);
}

}  // namespace zv
