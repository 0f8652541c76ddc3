#include "features/media/GalleryViewController.h"

#include <cmath>

#include "framework/content/StringsBundle.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

std::shared_ptr<platform::View> buildGalleryLayout(platform::Responder& owner, platform::Size size) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  view->backgroundColor = platform::Color::black();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto scroll = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, size.width, size.height));
  scroll->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  scroll->backgroundColor = platform::Color::black();
  scroll->alwaysBounceVertical = true;
  auto content = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  content->backgroundColor = platform::Color::clear();
  scroll->addSubview(content);
  view->addSubview(scroll);
  if (auto* screen = dynamic_cast<GalleryViewController*>(&owner)) {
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
  g.columns = static_cast<int>(W / static_cast<double>(w + 5));
  g.left = static_cast<int>((W - g.columns * (w + 5)) * 0.5 + 2);
  return g;
}

void GalleryViewController::viewDidLoad() {
  if (loadFromThirdPartyAPI && loadFromPhotoList) {
    feedURL.clear();
  } else if (loadFromThirdPartyAPI) {
    // The album's photo list comes from its own service; until that reports
    // the grid stays empty.
    feedURL.clear();
    flickrLibraryDownloader = std::make_shared<FlickrJSONForLibraryDownloader>(
        dictionaryFORAPI, sharedAs<FlickrJSONForLibraryDownloaderDelegate>());
    flickrLibraryDownloader->downloadPhotoList();
  } else {
    feedURL = ContentRequest::address("gallery");
    showsLoadFailure = true;
    feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg);
  }
  cacheExpiry = 0;
  logMessages = false;
  ParentDetailViewController::viewDidLoad();
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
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
  if (!shell || shell->olderVersionOfApp())
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Slideshow"), platform::BarButtonItemStyle::Bordered, slideshow);
  else
    shell->addNavigationBarButtonLeftWithType(-1, localizedString("Slideshow"), slideshow);
}

std::string GalleryViewController::thumbnailAddress(const platform::Value& record, int width) const {
  if (loadFromThirdPartyAPI) return platform::stringValue(record, "url_small");
  return ContentRequest::baseAddress() + "/gallery_thumbnails.php" +
         ContentRequest::query({{"id", platform::stringValue(record, "id")}, {"width", std::to_string(width)}});
}

void GalleryViewController::populateFromDetail() {
  if (!scrollView || !contentView) return;
  for (const auto& old : std::vector<std::shared_ptr<platform::View>>(contentView->subviews())) old->removeFromSuperview();
  int w = static_cast<int>(platform::intValue(detailData, "width"));
  int h = static_cast<int>(platform::intValue(detailData, "height"));
  double W = scrollView->frame().width();
  GridGeometry grid = gridGeometry(W, w);
  double x = grid.left, y = 5;
  int column = 0;
  const platform::Value* images = platform::find(detailData, "images");
  std::weak_ptr<GalleryViewController> weak = sharedAs<GalleryViewController>();
  if (images && images->is_array()) {
    for (std::size_t i = 0; i < images->size(); ++i) {
      platform::Rect frame(x, y, w, h);
      std::string thumbnail = thumbnailAddress((*images)[i], w);
      if (!thumbnail.empty()) {
        auto picture = std::make_shared<AsyncImageView>(frame);
        contentView->addSubview(picture);
        picture->loadImageFromURL(thumbnail);
      }
      auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
      button->setFrame(frame);
      button->tag = static_cast<int>(i);
      button->backgroundColor = platform::Color::clear();
      button->accessibilityLabel = "Photo " + std::to_string(i + 1);
      int tag = static_cast<int>(i);
      button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag] {
        if (auto self = weak.lock()) self->viewImage(tag);
      });
      contentView->addSubview(button);
      ++column;
      if (column == grid.columns) {
        column = 0;
        y += h + 5;
      }
      x = grid.left + column * (w + 5);
    }
  }
  contentView->setFrame(platform::Rect(0, 0, W, y + h + 5));
  scrollView->contentSize = contentView->frame().size;
}

void GalleryViewController::downloadDidFinish(const platform::Value& galleryList) {
  detailData = galleryList;
  populateFromDetail();
  flickrLibraryDownloader.reset();
}

void GalleryViewController::makeDetailDataList(const platform::Value& list) {
  detailData = list;
  loadFromThirdPartyAPI = true;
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
  viewer->setImgData(platform::Value(platform::find(detailData, "images") ? detailData["images"] : platform::Value::array()));
  viewer->view();
  viewer->setPage(static_cast<std::size_t>(std::max(index, 0)));
  photoView = viewer;
  present(viewer);
}

void GalleryViewController::startSlideShow() {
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
