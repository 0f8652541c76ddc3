/*
 * Shows photo records as a scrolling grid of thumbnails and opens the photo viewer on them. The
 * records reach detailData in one of three ways: through the base class's feed, from an album
 * downloader, or as a list handed in by another screen. populateFromDetail then works out the grid
 * and keeps it in layout_, and tileGrid holds views just for the rows in sight, called again
 * whenever the scroll view's bounds change or it lays out. Those views sit in shown_ and spare_,
 * which are emptied together whenever the grid is laid out anew.
 */
#include "features/media/GalleryViewController.h"

#include <cmath>

#include "framework/content/StringsBundle.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// The grid's scroll view: each move of its bounds brings the thumbnails of
// the rows it shows now.
// the rows it shows now. To the eye, and in the dump, a plain scroll view.
class GalleryScrollView : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;
  // Weak, because the controller owns the scroll view and a strong pointer back would keep both
  // alive.
  std::weak_ptr<GalleryViewController> gallery;

  void layoutSubviews() override {
    ScrollView::layoutSubviews();
    if (auto owner = gallery.lock()) owner->tileGrid();
  }

 protected:
  void boundsDidChange() override {
    ScrollView::boundsDidChange();
    if (auto owner = gallery.lock()) owner->tileGrid();
  }
};

std::shared_ptr<platform::View> buildGalleryLayout(platform::Responder& owner, platform::Size size) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  view->backgroundColor = platform::Color::black();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto scroll = std::make_shared<GalleryScrollView>(platform::Rect(0, 0, size.width, size.height));
  scroll->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  scroll->backgroundColor = platform::Color::black();
  scroll->alwaysBounceVertical = true;
  auto content = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  content->backgroundColor = platform::Color::clear();
  scroll->addSubview(content);
  view->addSubview(scroll);
  if (auto* screen = dynamic_cast<GalleryViewController*>(&owner)) {
    scroll->gallery = screen->sharedAs<GalleryViewController>();
    screen->scrollView = scroll;
    screen->contentView = content;
  }
  return view;
}

}  // namespace

GalleryViewController::GalleryViewController()
    : ParentDetailViewController(platform::Screen::main().isPad() ? kTabletInterfaceFile : kInterfaceFile) {}

std::shared_ptr<platform::View> GalleryViewController::loadInterfaceFile(platform::Responder& owner) {
  return buildGalleryLayout(owner,
                            platform::Screen::main().isPad() ? platform::Size{768, 911} : platform::Size{320, 367});
}

GalleryViewController::GridGeometry GalleryViewController::gridGeometry(double W, int w) {
  GridGeometry g;
  // For W = 320 and w = 75 the step is 80, giving 4 columns and left = 2. For w = 100 the step is
  // 105, giving 3 columns with 5 points over, and left = 4 once 4.5 is cut. A step wider than W
  // gives 0 columns, which the layout code tests for before dividing.
  g.columns = static_cast<int>(W / static_cast<double>(w + 5));
  g.left = static_cast<int>((W - g.columns * (w + 5)) * 0.5 + 2);
  return g;
}

void GalleryViewController::viewDidLoad() {
  // Three sources: a list handed in needs no loading, an album has its own downloader, and
  // otherwise the gallery feed is named here, ahead of the base's viewDidLoad.
  if (loadFromThirdPartyAPI && loadFromPhotoList) {
    feedURL.clear();
  } else if (loadFromThirdPartyAPI) {
    // The album's photo list comes from its own service; until that reports
    // the grid stays empty.
    feedURL.clear();
    showsLoadFailure = true;
    loadAlbum();
  } else {
    feedURL = ContentRequest::address("gallery");
    showsLoadFailure = true;
    feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg);
  }
  cacheExpiry = 0;
  logMessages = false;
  ParentDetailViewController::viewDidLoad();
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  // With an AdWhirlID set the grid gives up height at the bottom: 911 - 845 = 66 points on a
  // tablet, 367 - 317 = 50 on a phone.
  if (scrollView && platform::isNonEmptyString(settings, "AdWhirlID"))
    scrollView->setFrame(platform::Screen::main().isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317));
}

void GalleryViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  std::weak_ptr<GalleryViewController> weak = sharedAs<GalleryViewController>();
  auto slideshow = [weak] {
    if (auto self = weak.lock()) self->startSlideShow();
  };
  auto shell = appDelegate();
  // Only this branch keeps an item in slideshowItem_, so code that enables it tests for null
  // first. The shell's button is not disabled from here; startSlideShow's own check for an empty
  // list covers it.
  if (!shell || shell->olderVersionOfApp()) {
    slideshowItem_ =
        std::make_shared<platform::BarButtonItem>(localizedString("Slideshow"), platform::BarButtonItemStyle::Bordered, slideshow);
    slideshowItem_->enabled = photoCount() > 0;
    navigationItem()->rightBarButtonItem = slideshowItem_;
  } else {
    shell->addNavigationBarButtonLeftWithType(-1, localizedString("Slideshow"), slideshow);
  }
}

void GalleryViewController::loadAlbum() {
  if (isViewLoaded()) LoadFailureNotice::hide(*view());
  // Holding the downloader in the field also marks a request as running: refreshData starts
  // another only when the field is null.
  flickrLibraryDownloader = std::make_shared<FlickrJSONForLibraryDownloader>(
      dictionaryFORAPI, sharedAs<FlickrJSONForLibraryDownloaderDelegate>());
  flickrLibraryDownloader->downloadPhotoList();
}

void GalleryViewController::refreshData() {
  if (!loadFromThirdPartyAPI || loadFromPhotoList) {
    ParentDetailViewController::refreshData();
    return;
  }
  if (!flickrLibraryDownloader) loadAlbum();
}

std::size_t GalleryViewController::photoCount() const {
  const platform::Value* images = platform::find(detailData, "images");
  return images && images->is_array() ? images->size() : 0;
}

void GalleryViewController::sayWhatTheAlbumHolds() {
  // Done before the early return, since the button must follow the count in feed mode too, while
  // the notice belongs to ready-address mode alone.
  if (slideshowItem_) slideshowItem_->enabled = photoCount() > 0;
  if (!isViewLoaded() || !loadFromThirdPartyAPI) return;
  if (photoCount() == 0)
    EmptyListNotice::show(*view(), "This album has no photos.");
  else
    EmptyListNotice::hide(*view());
}

std::string GalleryViewController::thumbnailAddress(const platform::Value& record, int width) const {
  if (loadFromThirdPartyAPI) return platform::stringValue(record, "url_small");
  return ContentRequest::baseAddress() + "/gallery_thumbnails.php" +
         ContentRequest::query({{"id", platform::stringValue(record, "id")}, {"width", std::to_string(width)}});
}

void GalleryViewController::populateFromDetail() {
  if (!scrollView || !contentView) return;
  // Works on a copy, as each removal changes the subview list being walked.
  for (const auto& old : std::vector<std::shared_ptr<platform::View>>(contentView->subviews())) old->removeFromSuperview();
  shown_.clear();
  // Spare thumbnails go too: their pictures were made for the old cell size.
  spare_.clear();
  layout_ = Layout{};
  layout_.w = static_cast<int>(platform::intValue(detailData, "width"));
  layout_.h = static_cast<int>(platform::intValue(detailData, "height"));
  const double W = scrollView->frame().width();
  layout_.grid = gridGeometry(W, layout_.w);
  const platform::Value* images = platform::find(detailData, "images");
  layout_.count = images && images->is_array() ? images->size() : 0;
  // Full rows step down; the last row, full or not, leaves one step below it.
  const std::size_t fullRows = layout_.grid.columns > 0 ? layout_.count / static_cast<std::size_t>(layout_.grid.columns) : 0;
  // With 10 photos, 4 columns and h = 75, fullRows is 2 and y = 5 + 2 * 80 = 165, so the content
  // is 165 + 75 + 5 = 245 points high.
  const double y = 5 + static_cast<double>(fullRows) * (layout_.h + 5);
  contentView->setFrame(platform::Rect(0, 0, W, y + layout_.h + 5));
  scrollView->contentSize = contentView->frame().size;
  tileGrid();
  sayWhatTheAlbumHolds();
}

void GalleryViewController::tileGrid() {
  if (!scrollView || !contentView || !isViewLoaded()) return;
  const platform::Value* images = platform::find(detailData, "images");
  // detailData can be replaced after the layout was made; the smaller count keeps every index
  // inside both.
  const std::size_t count = images && images->is_array() ? std::min(layout_.count, images->size()) : 0;
  // The photos of the rows the bounds meet. With no column at all every
  // photo sits on the first row.
  std::size_t first = 0, last = count;
  const int columns = layout_.grid.columns;
  if (columns > 0) {
    const double step = std::max(1, layout_.h + 5);
    const platform::Rect visible = scrollView->bounds();
    // Row r spans h points from 5 + r * step.
    const double firstRow = std::max(0.0, std::floor((visible.minY() - 5 - layout_.h) / step) + 1);
    // endRow is one past the last row. With h = 75 and bounds from 100 to 467, firstRow is
    // floor(20 / 80) + 1 = 1 and endRow is ceil(462 / 80) = 6: row 0 ended at 80 and row 6 starts
    // at 485. With 4 columns that means photos 4 to 23, cut to the count.
    const double endRow = std::max(0.0, std::ceil((visible.maxY() - 5) / step));
    const auto perRow = static_cast<std::size_t>(columns);
    first = std::min(count, static_cast<std::size_t>(firstRow) * perRow);
    last = std::min(count, static_cast<std::size_t>(endRow) * perRow);
    first = std::min(first, last);
  }
  bool changed = false;
  // Rows that left the view are taken down first, so the loop after this one can reuse their views
  // instead of making new ones.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->first >= first && it->first < last) {
      ++it;
      continue;
    }
    if (it->second.picture) it->second.picture->removeFromSuperview();
    it->second.button->removeFromSuperview();
    spare_.push_back(std::move(it->second));
    it = shown_.erase(it);
    changed = true;
  }
  for (std::size_t i = first; i < last; ++i) {
    if (shown_.count(i)) continue;
    Thumbnail thumbnail;
    if (!spare_.empty()) {
      thumbnail = std::move(spare_.back());
      spare_.pop_back();
    } else {
      thumbnail = makeThumbnail();
    }
    // images cannot be null here: without it count is 0 and the loop has no turns.
    showThumbnail(thumbnail, i, (*images)[i]);
    shown_.emplace(i, std::move(thumbnail));
    changed = true;
  }
  if (!changed) return;
  // In photo order, each picture under its button, as the dump reads them.
  for (auto& [index, thumbnail] : shown_) {
    // A picture with no superview is one showThumbnail left out for want of an address; it stays
    // out.
    if (thumbnail.picture && thumbnail.picture->superviewPointer()) contentView->addSubview(thumbnail.picture);
    contentView->addSubview(thumbnail.button);
  }
}

GalleryViewController::Thumbnail GalleryViewController::makeThumbnail() {
  Thumbnail thumbnail;
  // Made at the grid's size, so its spinner sits at its centre wherever it moves.
  thumbnail.picture = std::make_shared<AsyncImageView>(platform::Rect(0, 0, layout_.w, layout_.h));
  thumbnail.button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  thumbnail.button->backgroundColor = platform::Color::clear();
  std::weak_ptr<GalleryViewController> weak = sharedAs<GalleryViewController>();
  // The button holds this action, so a strong pointer to itself would keep it from ever being
  // freed.
  std::weak_ptr<platform::Button> button = thumbnail.button;
  // The button serves whichever photo it stands on now.
  thumbnail.button->addTarget(platform::ControlEvent::TouchUpInside, [weak, button] {
    auto self = weak.lock();
    auto tapped = button.lock();
    if (self && tapped) self->viewImage(tapped->tag);
  });
  return thumbnail;
}

void GalleryViewController::showThumbnail(Thumbnail& thumbnail, std::size_t index, const platform::Value& record) {
  const int columns = layout_.grid.columns;
  // Index 6 in 4 columns is row 1, column 2; with w = h = 75 and left = 2 its corner is x = 2 + 2
  // * 80 = 162, y = 5 + 80 = 85.
  const std::size_t row = columns > 0 ? index / static_cast<std::size_t>(columns) : 0;
  const std::size_t column = columns > 0 ? index % static_cast<std::size_t>(columns) : index;
  platform::Rect frame(layout_.grid.left + static_cast<double>(column) * (layout_.w + 5),
                       5 + static_cast<double>(row) * (layout_.h + 5), layout_.w, layout_.h);
  std::string address = thumbnailAddress(record, layout_.w);
  auto picture = std::static_pointer_cast<AsyncImageView>(thumbnail.picture);
  picture->setFrame(frame);
  picture->loadImageFromURL(address);
  // Placed, so the ordering pass after it keeps it; a photo without an address has none.
  if (!address.empty()) contentView->addSubview(picture);
  thumbnail.button->setFrame(frame);
  // The tap action reads the tag to learn which photo to open, so it must be set anew on each
  // reuse; it counts from 0, the label from 1.
  thumbnail.button->tag = static_cast<int>(index);
  thumbnail.button->accessibilityLabel = "Photo " + std::to_string(index + 1);
  contentView->addSubview(thumbnail.button);
}

void GalleryViewController::downloadDidFinish(platform::Value galleryList) {
  detailData = std::move(galleryList);
  populateFromDetail();
  flickrLibraryDownloader.reset();
}

// detailData is left alone, so photos from an earlier load stay in the grid and keep Slideshow
// enabled.
void GalleryViewController::downloadDidFail() {
  flickrLibraryDownloader.reset();
  if (slideshowItem_) slideshowItem_->enabled = photoCount() > 0;
  showLoadFailure();
}

void GalleryViewController::makeDetailDataList(const platform::Value& list) {
  detailData = list;
  loadFromThirdPartyAPI = true;
  // populateFromDetail does nothing before the scroll view exists, so the view is loaded first.
  // loadFromPhotoList should be set by then, or viewDidLoad takes this for an album and starts its
  // download.
  if (!isViewLoaded()) view();
  populateFromDetail();
}

void GalleryViewController::present(const std::shared_ptr<PhotoViewController>& viewer) {
  listings::openScreen(*this, viewer);
}

void GalleryViewController::viewImage(int index) {
  photoView.reset();
  auto viewer = std::make_shared<PhotoViewController>();
  viewer->loadFromThirdPartyAPI = loadFromThirdPartyAPI;
  // The records go in before view() is asked for, because the viewer's loadView sizes its
  // scrolling area from their number. Only then can setPage move to a page.
  viewer->setImgData(platform::Value(platform::find(detailData, "images") ? detailData["images"] : platform::Value::array()));
  viewer->view();
  viewer->setPage(static_cast<std::size_t>(std::max(index, 0)));
  photoView = viewer;
  present(viewer);
}

void GalleryViewController::startSlideShow() {
  // Nothing to run through: the grid already says why.
  if (photoCount() == 0) return;
  photoView.reset();
  auto viewer = std::make_shared<PhotoViewController>();
  viewer->setImgData(platform::Value(platform::find(detailData, "images") ? detailData["images"] : platform::Value::array()));
  viewer->view();
  viewer->setPage(0);
  photoView = viewer;
  present(viewer);
  viewer->startSlideShow();
}

}  // namespace zv
