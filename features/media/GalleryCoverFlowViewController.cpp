/*
 * Shows photos in a carousel, fed by one of two sources that end in the same place. A gallery's
 * data is fetched by the base class from feedURL, while an album's comes from a downloader that
 * reports back through downloadDidFinish or downloadDidFail. Either way the result is kept in
 * detailData, and the carousel callbacks, the Switch button and the taps read it through images().
 * loadFromThirdPartyAPI selects the source and must be set before viewDidLoad, which configures
 * the feed from it.
 */
#include "features/media/GalleryCoverFlowViewController.h"

#include <algorithm>
#include <cmath>

#include "framework/content/StringsBundle.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/WebViewController.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// Connects the carousel to the owner when that is this kind of screen; any other owner just gets
// the view. The flexible masks let both views follow the real screen size, so the size passed in
// is a starting point.
std::shared_ptr<platform::View> buildCoverFlowLayout(platform::Responder& owner, platform::Size size) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  view->backgroundColor = platform::Color::black();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto carousel = std::make_shared<platform::Carousel>(platform::Rect(0, 0, size.width, size.height));
  carousel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  carousel->backgroundColor = platform::Color::black();
  view->addSubview(carousel);
  if (auto* screen = dynamic_cast<GalleryCoverFlowViewController*>(&owner)) screen->carousel = carousel;
  return view;
}

bool isPadScreen() { return platform::Screen::main().isPad(); }

}  // namespace

// The constructor and loadInterfaceFile make the same tablet test, so the name chosen here and the
// size built there agree.
GalleryCoverFlowViewController::GalleryCoverFlowViewController()
    : ParentDetailViewController(isPadScreen() ? kTabletInterfaceFile : kInterfaceFile) {}

std::shared_ptr<platform::View> GalleryCoverFlowViewController::loadInterfaceFile(platform::Responder& owner) {
  return buildCoverFlowLayout(owner, isPadScreen() ? platform::Size{768, 911} : platform::Size{320, 367});
}

void GalleryCoverFlowViewController::viewDidLoad() {
  if (loadFromThirdPartyAPI) {
    // The album's photo list comes from its own service.
    feedURL.clear();
  } else {
    feedURL = ContentRequest::address("gallery");
    feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg);
  }
  cacheExpiry = 0;
  // Without its photos the page is all black: a failed load says so.
  showsLoadFailure = true;
  // Carousel items can reach past the page's edges; clipping keeps them from being drawn over what
  // lies around it.
  if (auto shown = view()) shown->clipsToBounds = true;
  logMessages = false;
  if (carousel) {
    // The source and delegate are connected before the base class's viewDidLoad and before the
    // type is set, so a layout made by either can already ask this screen for its items.
    carousel->dataSource = sharedAs<platform::CarouselDataSource>();
    carousel->delegate = sharedAs<platform::CarouselDelegate>();
  }
  ParentDetailViewController::viewDidLoad();
  if (carousel) carousel->setType(platform::CarouselType::CoverFlow);
  // An album is asked for last, when the view and the carousel are set up to take its photos or
  // its notice.
  if (loadFromThirdPartyAPI) loadAlbum();
}

// Takes down an earlier failure notice before trying again. The downloader is kept in a member
// because that pointer also marks a load as under way for refreshData.
void GalleryCoverFlowViewController::loadAlbum() {
  if (isViewLoaded()) LoadFailureNotice::hide(*view());
  flickrLibraryDownloader = std::make_shared<FlickrJSONForLibraryDownloader>(
      dictionaryFORAPI, sharedAs<FlickrJSONForLibraryDownloaderDelegate>());
  flickrLibraryDownloader->downloadPhotoList();
}

void GalleryCoverFlowViewController::refreshData() {
  if (!loadFromThirdPartyAPI) {
    ParentDetailViewController::refreshData();
    return;
  }
  // A downloader still held means its answer is pending, so a repeated retry does not start a
  // second load.
  if (!flickrLibraryDownloader) loadAlbum();
}

// detailData has to be replaced before populateFromDetail, which reads the new photos from it.
void GalleryCoverFlowViewController::downloadDidFinish(platform::Value galleryList) {
  detailData = std::move(galleryList);
  populateFromDetail();
  flickrLibraryDownloader.reset();
  // An album that holds no photos is no failure.
  if (!isViewLoaded()) return;
  // A missing list and an empty one are treated alike. Hiding the line in the other case matters
  // when a later load brings photos.
  if (!images() || images()->empty())
    EmptyListNotice::show(*view(), "This album has no photos.");
  else
    EmptyListNotice::hide(*view());
}

// Dropping the downloader first is what lets the notice's retry get past the check in refreshData.
void GalleryCoverFlowViewController::downloadDidFail() {
  flickrLibraryDownloader.reset();
  showLoadFailure();
}

void GalleryCoverFlowViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  // The screen holds the button and the button holds this action, so a strong pointer here would
  // be a cycle that keeps the screen alive.
  std::weak_ptr<GalleryCoverFlowViewController> weak = sharedAs<GalleryCoverFlowViewController>();
  auto change = [weak] {
    if (auto self = weak.lock()) self->changeCoverType();
  };
  // Without a shell, or with an older one, the button goes into the screen's own navigation item;
  // otherwise the shell's header takes it.
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp()) {
    switchButton =
        std::make_shared<platform::BarButtonItem>(localizedString("Switch"), platform::BarButtonItemStyle::Plain, change);
    navigationItem()->rightBarButtonItem = switchButton;
  } else {
    // The container header's titled button, as an item the page keeps so
    // that it greys while there is nothing to switch.
    switchButton = std::make_shared<platform::BarButtonItem>(localizedString("Switch"),
                                                             platform::BarButtonItemStyle::Bordered, change);
    shell->addNavigationBarButtonWithItem(switchButton);
  }
  // The photos may have arrived before this button existed, when offerSwitch had nothing to act
  // on, so its state is set again here.
  offerSwitch();
}

// Returns null unless the data holds an array under images, so callers must test for null as well
// as for empty. The pointer leads into detailData and must not be kept once that is replaced.
const platform::Value* GalleryCoverFlowViewController::images() const {
  const platform::Value* list = platform::find(detailData, "images");
  return list && list->is_array() ? list : nullptr;
}

// Notes are shown unless either source says "n", so a missing withnote counts as yes. An album
// dictionary with "n" turns them off even when the photo list has no such field.
void GalleryCoverFlowViewController::populateFromDetail() {
  displayDescription = platform::stringValue(detailData, "withnote") != "n" &&
                       platform::stringValue(dictionaryFORAPI, "withnote") != "n";
  if (carousel) carousel->reloadData();
  offerSwitch();
}

void GalleryCoverFlowViewController::offerSwitch() {
  // Switch turns photos; with none it would turn an empty black page.
  if (switchButton) switchButton->enabled = images() && !images()->empty();
}

// An album's record carries its complete address, while a gallery's has just an id, from which a
// 320-wide thumbnail request is made.
std::string GalleryCoverFlowViewController::itemAddress(const platform::Value& record) const {
  if (loadFromThirdPartyAPI) return platform::stringValue(record, "url_big");
  return ContentRequest::baseAddress() + "/gallery_thumbnails.php" +
         ContentRequest::query({{"id", platform::stringValue(record, "id")}, {"width", "320"}});
}

std::string GalleryCoverFlowViewController::notePage(const platform::Value& record) const {
  std::string info = platform::stringValue(record, "info");
  // An album's titles are another service's plain text; the content server's notes are HTML.
  if (loadFromThirdPartyAPI) info = htmlEscaped(info);
  return "<meta name='viewport' content='width=320' /> " + info + " ";
}

int GalleryCoverFlowViewController::numberOfItemsInCarousel(platform::Carousel&) {
  const platform::Value* list = images();
  return list ? static_cast<int>(list->size()) : 0;
}

// Stacks a clear button over the picture to catch the tap, which is why the button is added last.
// An index outside the list still returns a view, with no picture loaded into it.
std::shared_ptr<platform::View> GalleryCoverFlowViewController::carouselViewForItemAtIndex(platform::Carousel&,
                                                                                         int index) {
  platform::Rect frame = isPadScreen() ? platform::Rect(0, 0, 540, 760) : platform::Rect(0, 0, 240, 380);
  auto item = std::make_shared<platform::View>(frame);
  item->backgroundColor = platform::Color::clear();
  auto picture = std::make_shared<AsyncImageView>(frame);
  picture->addReflectionImage = true;
  item->addSubview(picture);
  const platform::Value* list = images();
  if (list && index >= 0 && static_cast<std::size_t>(index) < list->size())
    picture->loadImageFromURL(itemAddress((*list)[static_cast<std::size_t>(index)]));
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  button->setFrame(frame);
  button->tag = index;
  button->backgroundColor = platform::Color::clear();
  // The spoken label counts from one, so index 0 is "Photo 1".
  button->accessibilityLabel = "Photo " + std::to_string(index + 1);
  // Held weakly because the button belongs to a carousel that the screen itself owns.
  std::weak_ptr<GalleryCoverFlowViewController> weak = sharedAs<GalleryCoverFlowViewController>();
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak, index] {
    if (auto self = weak.lock()) self->buttonTapped(index);
  });
  item->addSubview(button);
  return item;
}

std::shared_ptr<platform::View> GalleryCoverFlowViewController::carouselPlaceholderViewAtIndex(platform::Carousel&,
                                                                                             int index) {
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource("page", "png") : std::nullopt;
  auto page = std::make_shared<platform::ImageView>(path ? platform::Image::fromFile(*path) : nullptr);
  // Without the page picture the view has no size of its own, so it is given one before the label
  // takes its bounds from it.
  if (!page->image) page->setFrame(platform::Rect(0, 0, 200, 200));
  auto label = std::make_shared<platform::Label>(page->bounds());
  // The two placeholders stand at either end of the photos, as an opening and a closing bracket.
  label->text = index == 0 ? "[" : "]";
  label->textAlignment = platform::TextAlignment::Center;
  label->backgroundColor = platform::Color::clear();
  label->font = platform::Font::systemFont(50);
  page->addSubview(label);
  return page;
}

// On a tablet this is 40 more than the 540-point item built above; on a phone it is 30 less than
// the 240-point item.
double GalleryCoverFlowViewController::carouselItemWidth(platform::Carousel&) { return isPadScreen() ? 580 : 210; }

platform::Transform3D GalleryCoverFlowViewController::carouselTransformForItemView(platform::Carousel& shown,
                                                                                 platform::View& item,
                                                                                 double offset) {
  // Fades items on the positive side: offset 0 gives 1, offset 0.5 gives 0.5, and from 1 on the
  // item is invisible. Negative offsets are clamped to fully opaque.
  item.alpha = std::clamp(1.0 - offset, 0.0, 1.0);
  platform::Transform3D t = platform::Transform3D::identity();
  // This matrix entry gives the transform its perspective, without which the depth shift below
  // would not change an item's apparent size. The turn is 22.5 degrees about the vertical axis,
  // and an offset of 1 shifts by one item width.
  t.m[2][3] = shown.perspective;
  return t.rotated(M_PI / 8, 0, 1, 0).translated(0, 0, offset * shown.itemWidth());
}

// Any layout other than cover flow goes back to cover flow, so the button alternates between two
// layouts on a given device.
void GalleryCoverFlowViewController::changeCoverType() {
  if (!carousel) return;
  if (carousel->type != platform::CarouselType::CoverFlow)
    carousel->setType(platform::CarouselType::CoverFlow);
  else
    carousel->setType(isPadScreen() ? platform::CarouselType::Cylinder : platform::CarouselType::Custom);
}

void GalleryCoverFlowViewController::buttonTapped(int index) {
  const platform::Value* list = images();
  // The index was captured when the item was built, and the list may have been replaced since, so
  // it is checked again here.
  if (!displayDescription || !list || index < 0 || static_cast<std::size_t>(index) >= list->size()) return;
  auto page = std::make_shared<WebViewController>();
  page->view()->setFrame(view()->bounds());
  listings::openScreen(*this, page);
  // The note is loaded after the page has been opened, and skipped if the page has no web view by
  // then.
  if (page->webview) page->webview->loadHTMLString(notePage((*list)[static_cast<std::size_t>(index)]));
}

}  // namespace zv
