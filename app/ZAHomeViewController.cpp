/*
 * Runs the grid layout's home: a background from the home feed, a header picture, an overlay menu
 * of tab tiles, and a panel that slides in with the opened tab. viewDidLoad() sets up the request
 * and builds header and menu from the stored settings; the reply comes to populateFromDetail(),
 * and pictures come back to one handler that tells them apart by tag. activityIndicatorView_
 * doubles as the sign that the home is still waiting, and stopAnimating() ends that wait. A tile's
 * tap runs through moveToController() and moveToControllerWithDic() to addControllerToContainer(),
 * which keeps one panel open at a time.
 */
#include "app/ZAHomeViewController.h"

#include <cmath>

#include "app/StoredKeys.h"
#include "app/ShellOperations.h"
#include "app/TabFreshness.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::UserDefaults;
using platform::Value;

namespace {

// Read at each use and not kept, so every caller sees the record as it is stored at that moment.
Value settingsRecord() { return UserDefaults::standard().objectForKey(kSettings); }

std::shared_ptr<platform::View> buildHome(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::black();
  auto* home = dynamic_cast<ZAHomeViewController*>(&owner);
  // An owner of another class has none of the outlets filled below, so it gets just the black
  // view.
  if (!home) return view;
  Rect whole(0, 0, frame.width(), frame.height());
  // Views are added from back to front: the still background, the sliding pictures over it, then
  // the icon strip and the page dots.
  home->imgBackground = std::make_shared<platform::ImageView>(whole);
  home->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  home->imgBackground->clipsToBounds = true;
  view->addSubview(home->imgBackground);
  home->backgroundScrollView = std::make_shared<SlidingImageView>(whole);
  home->backgroundScrollView->pagingEnabled = true;
  home->backgroundScrollView->showsHorizontalScrollIndicator = false;
  home->backgroundScrollView->backgroundColor = platform::Color::clear();
  view->addSubview(home->backgroundScrollView);
  // The home itself puts nothing into the icon strip; it stays out of sight.
  home->iconScrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, frame.width(), 0));
  view->addSubview(home->iconScrollView);
  home->pagesInScroll = std::make_shared<platform::PageControl>(Rect(0, 0, frame.width(), 0));
  home->pagesInScroll->hidesForSinglePage = true;
  view->addSubview(home->pagesInScroll);
  return view;
}

}  // namespace

void ZAHomeViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile,
               [](platform::Responder& owner) { return buildHome(owner, Rect(0, 0, 320, 460)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& owner) { return buildHome(owner, Rect(0, 0, 768, 1004)); });
}

std::shared_ptr<ZAHomeViewController> ZAHomeViewController::create() {
  // Both interface files are registered together, so finding the phone's name is enough to know
  // that the iPad's is there too.
  if (!platform::LayoutRegistry::shared().contains(kPhoneInterfaceFile)) registerInterfaceFiles();
  return std::make_shared<ZAHomeViewController>(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile);
}

ZAHomeViewController::ZAHomeViewController(std::string interfaceFile)
    : AMDetailSharingViewController(std::move(interfaceFile)) {}

ZAHomeViewController::~ZAHomeViewController() {
  listings::dropLoader(navigationImageView);
  // The open panel holds the banner as a subview and may outlast the home, so the banner must stop
  // reporting here first.
  if (adView) adView->setDelegate({});
}

// --- loading

void ZAHomeViewController::viewDidLoad() {
  auto home = view();
  // Exists from here until the wait ends; stopAnimating() and populateFromDetail() test it for
  // null to learn whether the home still waits.
  activityIndicatorView_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  activityIndicatorView_->setFrame(Rect(0, 0, 20, 20));
  activityIndicatorView_->setCenter({home->bounds().midX(), home->bounds().midY()});
  home->addSubview(activityIndicatorView_);
  activityIndicatorView_->startAnimating();
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);

  subControllers.clear();

  // The request's values are set before the base class's viewDidLoad() at the end of this method,
  // so that it finds them filled in.
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("home");

  if (iconScrollView) {
    iconScrollView->showsHorizontalScrollIndicator = false;
    iconScrollView->showsVerticalScrollIndicator = false;
    iconScrollView->pagingEnabled = true;
    // Makes scrollViewDidScroll() run, which keeps the page dots in step with the strip.
    iconScrollView->setDelegate(sharedAs<ZAHomeViewController>());
  }

  buildHeaderAndOverlayMenu();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // addControllerToContainer() takes 40 points off a screen's height while this flag is set; a
  // fresh home starts with the full height.
  UserDefaults::standard().setBool(kMusicOnFront, false);
  AMDetailSharingViewController::viewDidLoad();
}

void ZAHomeViewController::buildHeaderAndOverlayMenu() {
  Value settings = settingsRecord();
  std::string header = stringValue(settings, "header_src");
  if (!header.empty()) {
    // Starts with no size; the handler sets the frame once the picture's height is known. The tag
    // and the delegate are set before the load starts, because the handler goes by the tag.
    navigationImageView = std::make_shared<AsyncImageView>(Rect(), false);
    navigationImageView->tag = kHeaderImageTag;
    navigationImageView->backgroundColor = platform::Color::clear();
    navigationImageView->highPirorityQueue = true;
    navigationImageView->delegate = weakAs<AsyncImageViewDelegate>();
    view()->addSubview(navigationImageView);
    navigationImageView->loadImageFromURL(header);
  }

  // A missing or unknown position puts the menu at the bottom.
  std::string where = stringValue(settings, "premium_navigation_position");
  int position = where == "0"   ? ZAOverlayMenuView::Left
                 : where == "2" ? ZAOverlayMenuView::Right
                 : where == "1" ? ZAOverlayMenuView::Top
                                : ZAOverlayMenuView::Bottom;
  bool folded = UserDefaults::standard().stringForKey(kFolded) == "YES";
  overlayMenu = std::make_shared<ZAOverlayMenuView>(weakAs<UICustomScrollButtonDelegate>(), position, folded);
  overlayMenu->setParentView(view());

  musicControllerTabId = overlayMenu->musicControllerTabId;
  if (auto root = rootController()) root->musicControllerTabId = musicControllerTabId;
  // The music bar starts just below the menu's height, in whole points: a height of 64.5 gives 65.
  yPositionOfMusicBar = static_cast<int>(std::trunc(overlayMenu->frame().height())) + 1;

  // Posted so that the icons start moving in a later turn of the run loop, when this loading has
  // finished. The weak pointer lets a menu that is gone by then be skipped.
  std::weak_ptr<ZAOverlayMenuView> menu = overlayMenu;
  platform::RunLoop::main().post([menu] {
    if (auto m = menu.lock()) m->animateIcons();
  });
}

void ZAHomeViewController::viewDidUnload() {
  activityIndicatorView_.reset();
  iconScrollView.reset();
  arrayOfControllers.clear();
  backgroundScrollView.reset();
  pagesInScroll.reset();
  imgBackground.reset();
  listings::dropLoader(navigationImageView);
  // Detached before the pointer is dropped, as the panel can still hold the banner and keep it
  // alive.
  if (adView) adView->setDelegate({});
  adView.reset();
  // viewWillAppear() takes an empty list to mean that no panel needs telling, even if
  // containerMasterViewController is still set.
  subControllers.clear();
  AMDetailSharingViewController::viewDidUnload();
}

void ZAHomeViewController::viewWillAppear(bool animated) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  AMDetailSharingViewController::viewWillAppear(animated);
  if (containerMasterViewController && !subControllers.empty()) {
    // The panel is a plain subview, so the home passes the appearance on itself. The music bar is
    // placed only when no panel is open.
    containerMasterViewController->viewWillAppear(animated);
    return;
  }
  placeMusicBar();
}

bool ZAHomeViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) {
  return platform::Device::isPad() &&
         (o == platform::InterfaceOrientation::Portrait || o == platform::InterfaceOrientation::PortraitUpsideDown);
}

void ZAHomeViewController::didFailWithError(const platform::Error& error) {
  AMDetailSharingViewController::didFailWithError(error);
  stopAnimating();
}

void ZAHomeViewController::connectionDidFinishLoading() {
  AMDetailSharingViewController::connectionDidFinishLoading();
  // An error page or a broken reply fails without reaching populateFromDetail.
  if (platform::has(detailData, "error")) stopAnimating();
}

// --- the feed reply

void ZAHomeViewController::populateFromDetail() {
  std::string customButton = stringValue(detailData, "CustomButton");
  if (!customButton.empty()) {
    // This loader is never added to a view, and the member is what keeps it alive until its
    // picture arrives.
    customButtonLoader_ = std::make_shared<AsyncImageView>(Rect(), false);
    customButtonLoader_->delegate = weakAs<AsyncImageViewDelegate>();
    customButtonLoader_->tag = kCustomButtonTag;
    customButtonLoader_->backgroundColor = platform::Color::clear();
    customButtonLoader_->loadImageFromURL(customButton);
  }

  const Value* image = platform::find(detailData, "image");
  std::string picture = image ? stringValue(*image) : "";
  // The picture comes as base64 text, as an address, or not at all. The first and last end the
  // wait here; with an address the indicator runs on until the handler gets the loader's answer.
  if (ContentRequest::holdsInlineImage(picture)) {
    auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture);
    // Text that does not decode gives a null image, which clears the background and still ends the
    // wait.
    setBackgroundImage(bytes ? platform::Image::fromData(*bytes) : nullptr);
    stopAnimating();
  } else if (!picture.empty()) {
    Rect b = view()->bounds();
    backgroundLoader_ = std::make_shared<AsyncImageView>(Rect(0, 0, b.width(), b.height()), false);
    backgroundLoader_->delegate = weakAs<AsyncImageViewDelegate>();
    backgroundLoader_->tag = kBackgroundImageTag;
    backgroundLoader_->backgroundColor = platform::Color::clear();
    backgroundLoader_->highPirorityQueue = true;
    backgroundLoader_->loadImageFromURL(picture);
  } else {
    if (imgBackground) imgBackground->hidden = true;
    stopAnimating();
  }

  if (stringValue(detailData, "manyImages") == "YES" && backgroundScrollView)
    backgroundScrollView->initializeSlidingView(detailData, weakAs<SlidingImageViewDelegate>());

  // With the wait over, the strip is scrolled back again a second later. While a picture is still
  // loading the indicator exists, and stopAnimating() will scroll the strip when it arrives.
  if (!activityIndicatorView_) {
    std::weak_ptr<ZAHomeViewController> weak = sharedAs<ZAHomeViewController>();
    platform::RunLoop::main().postAfter(platform::Duration(1.0), [weak] {
      if (auto self = weak.lock()) self->refreshIconScrollViewPosition();
    });
  }
  startMusicBar();
}

void ZAHomeViewController::setBackgroundImage(const std::shared_ptr<platform::Image>& image) {
  if (!imgBackground) return;
  Rect b = view()->bounds();
  imgBackground->image = image;
  // populateFromDetail() hides the view when a reply has no picture, so a new picture has to show
  // it again.
  imgBackground->hidden = false;
  imgBackground->setFrame(Rect(0, 0, b.width(), b.height() + 1));
}

// --- images

void ZAHomeViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  // Both callbacks end in the one handler below; a load without a picture is passed on with a zero
  // size.
  auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
  finishedLoadingAnImageWithImageSize(loaded, picture ? picture->size() : platform::Size{});
}

void ZAHomeViewController::finishedLoadingAnImageWithImageSize(AsyncImageView& loaded, platform::Size size) {
  auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
  switch (loaded.tag) {
    case kBackgroundImageTag: {
      // A picture that does not come leaves the background as it was; the
      // wait for it is over all the same.
      if (picture) setBackgroundImage(picture);
      // Empties the member at once, while the local keeps the loader that "loaded" refers to alive
      // to the end of this case.
      auto keep = std::move(backgroundLoader_);
      stopAnimating();
      break;
    }
    case kHeaderImageTag: {
      // An answer from a header loader that has since been replaced is ignored. Dropping the
      // delegate next makes this the last answer taken, so a second tint is not laid over the
      // first.
      if (&loaded != navigationImageView.get()) break;
      navigationImageView->delegate.reset();
      if (!picture) break;
      double width = view()->bounds().width();
      // Pictures under 100 high get a 44 point header, taller ones half their height: 99 gives 44,
      // 120 gives 60.
      double height = size.height < 100 ? 44 : size.height / 2;
      Rect frame(0, 0, width, height);
      navigationImageView->setFrame(frame);
      auto tint = std::make_shared<platform::View>(frame);
      Value settings = settingsRecord();
      tint->backgroundColor = Commons::colorWithHexString(stringValue(settings, "header_tint"));
      // A plain percentage, without the lightening the tiles' tint gets: 50 gives 0.5, and
      // anything below 1 gives no tint.
      long long opacity = platform::intValue(settings, "header_tint_opacity");
      tint->alpha = opacity >= 1 ? static_cast<double>(opacity) / 100.0 : 0;
      tint->userInteractionEnabled = false;
      // Put directly above the header picture and not on top of everything, so the overlay menu,
      // added after the header, stays in front and untinted.
      view()->insertSubviewAbove(tint, navigationImageView.get());
      break;
    }
    case kCustomButtonTag: {
      if (picture)
        if (auto root = rootController()) root->customButtonImage = picture;
      // The loader has done its work whether or not a picture came, so it is released in both
      // cases.
      auto keep = std::move(customButtonLoader_);
      break;
    }
    default:
      break;
  }
}

void ZAHomeViewController::stopAnimating() {
  // Several paths end the wait, so a second call finds no indicator and does nothing. That is also
  // why the pointer is reset last, after the lines that use it.
  if (!activityIndicatorView_) return;
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  activityIndicatorView_->stopAnimating();
  activityIndicatorView_->hidden = true;
  refreshIconScrollViewPosition();
  activityIndicatorView_.reset();
}

void ZAHomeViewController::refreshIconScrollViewPosition() {
  if (!iconScrollView) return;
  platform::View::beginAnimations("IconScrollAnimation");
  platform::View::setAnimationDuration(1.0);
  // Goes back to the first page by setting x to 0 and leaves the vertical offset alone.
  iconScrollView->setContentOffset({0, iconScrollView->contentOffset().y});
  platform::View::commitAnimations();
}

void ZAHomeViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (!pagesInScroll || &scrollView != iconScrollView.get()) return;
  double width = view()->bounds().width();
  // The fraction is cut off, so a page counts once it is fully reached: at a width of 320 an
  // offset of 639 is page 1 and 640 is page 2. A width of zero is left out because it would divide
  // by zero.
  if (width > 0) pagesInScroll->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

// --- opening tabs

std::shared_ptr<UICustomScrollButton> ZAHomeViewController::customButtonWithTab(const Value& tab, Rect frame) {
  // The caller must keep the returned tile and not just its view: the tap handler holds the tile
  // weakly, so a view left alone would ignore taps.
  auto tile = std::make_shared<UICustomScrollButton>();
  tile->delegate = weakAs<UICustomScrollButtonDelegate>();
  tile->placeElementsInOrder(frame, tab);
  return tile;
}

void ZAHomeViewController::moveToController(const std::string& tabId) {
  // Tested before the search because this id stands for the full list and not for a stored tab.
  if (tabId == kMoreTabId) {
    openFullTabList();
    return;
  }
  Value tabs = UserDefaults::standard().objectForKey(kTabs);
  if (!tabs.is_array()) return;
  for (const Value& tab : tabs) {
    // The first tab with the id wins. An id that no stored tab has opens nothing, and the open
    // panel stays.
    if (stringValue(tab, "tab_id") != tabId) continue;
    moveToControllerWithDic(tab);
    return;
  }
}

void ZAHomeViewController::openFullTabList() {
  auto root = rootController();
  if (!root) return;
  Value tabs = UserDefaults::standard().objectForKey(kTabs);
  if (!tabs.is_array()) tabs = Value::array();
  // Each screen gets the count of those made so far as its index, so a descriptor without a screen
  // leaves no gap: if the second of three makes none, the third gets index 1.
  std::vector<std::shared_ptr<platform::ViewController>> screens;
  for (const Value& tab : tabs)
    if (auto screen = root->viewControllerFromJSON(tab, static_cast<int>(screens.size()))) screens.push_back(screen);
  // Every descriptor is checked, also one that made no screen. A single object serves the whole
  // list, because it limits the purge to one per list.
  TabFreshness freshness;
  for (const Value& tab : tabs) freshness.check(tab);
  freshness.finish();
  auto more = root->moreListViewController(screens);
  if (!more) return;
  addControllerToContainer(more);
  adjustLittleMediaPlayerFrame();
}

void ZAHomeViewController::moveToControllerWithDic(const Value& tab) {
  auto root = rootController();
  if (!root) return;
  auto screen = root->viewControllerFromJSON(tab);
  if (!screen) return;
  // This screen was made only to learn its address: the page opens outside the app, and the panel
  // already open stays.
  if (auto web = std::dynamic_pointer_cast<WebViewController>(screen); web && web->openInSafari) {
    platform::Application::shared().openURL(web->strURL);
    return;
  }
  addControllerToContainer(screen);
  adjustLittleMediaPlayerFrame();
}

void ZAHomeViewController::addSubControllers(const std::shared_ptr<platform::ViewController>& container) {
  if (container) subControllers.push_back(container);
}

void ZAHomeViewController::addControllerToContainer(const std::shared_ptr<platform::ViewController>& screen) {
  if (!screen) return;
  auto home = view();
  // The old panel goes before the new one is made, and its banner is detached first so that it
  // cannot report to the home on behalf of a closed panel.
  if (containerMasterViewController) {
    if (adView) adView->setDelegate({});
    adView.reset();
    containerMasterViewController->removeObjectFromSuperview();
    containerMasterViewController.reset();
  }

  auto container = ContainerMasterViewController::create();
  container->masterViewSelected = true;
  container->titleText = screen->title();
  auto panel = container->view();
  panel->setFrame(home->frame());
  panel->layer.shadowColor = platform::Color::black();
  panel->layer.shadowOpacity = 0.75;
  panel->layer.shadowRadius = 10;
  panel->layer.shadowOffset = {0, 0};
  // The shadow lies outside the panel's bounds, and clipping would cut it away.
  panel->clipsToBounds = false;
  containerMasterViewController = container;

  auto shell = appDelegate();
  if (auto app = ShellOperations::running()) app->setMasterViewController(sharedAs<ZAHomeViewController>());
  if (shell) shell->currentViewController = container;
  subControllers.push_back(container);

  const bool pad = platform::Device::isPad();
  const bool music = UserDefaults::standard().boolForKey(kMusicOnFront);
  // On a phone the screen is 416 high, or 376 with the music bar in front; on an iPad 960 or 920.
  double height = (pad ? 960 : 416) - (music ? 40 : 0);
  screen->view()->setFrame(Rect(0, HeaderViewController::kHeight, pad ? 768 : 320, height));

  panel->backgroundColor = platform::Color::clear();
  panel->addSubview(screen->view());
  container->addSubControllers(screen);

  // The resting place is noted before the panel moves one home width to the right, so the
  // animation knows where to bring it: on a 320 wide home from x 320 back to 0.
  Rect resting = panel->frame();
  panel->setFrame(resting.offsetBy(home->bounds().width(), 0));
  platform::View::animate(kSlideSeconds, [panel, resting] { panel->setFrame(resting); });

  std::string adKey = stringValue(settingsRecord(), "AdWhirlID");
  // A banner needs both a stored key and a screen that is not marked free of ads. It is added to
  // the panel, so it slides in and is removed together with it.
  if (!adKey.empty() && !TabScreenRegistry::isAdFree(*screen)) {
    adView = platform::AdBannerView::create(weakAs<platform::AdBannerViewDelegate>());
    double down = pad ? (music ? 915 : 950) : 410;
    adView->setFrame(adView->frame().offsetBy(0, down));
    adView->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
    panel->addSubview(adView);
  }

  home->addSubview(panel);
  // The panel and the screen it holds come into view.
  container->viewWillAppear(true);
  // The home makes both appearance calls by hand, as adding a subview does not make them for the
  // container.
  container->viewDidAppear(true);
}

void ZAHomeViewController::didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  // Only the cancel button opens a tab. The alert carries the tab's id as its tag, so a tag of 12
  // opens the tab whose tab_id is "12".
  if (buttonIndex != alert.cancelButtonIndex) return;
  moveToController(std::to_string(alert.tag));
}

// --- the ad banner

std::string ZAHomeViewController::applicationKey(platform::AdBannerView&) {
  // The same value that addControllerToContainer() tests before it creates a banner.
  return stringValue(settingsRecord(), "AdWhirlID");
}

std::shared_ptr<platform::ViewController> ZAHomeViewController::viewControllerForPresentingModalView(
    platform::AdBannerView&) {
  return sharedAs<ZAHomeViewController>();
}

void ZAHomeViewController::bannerViewDidLoadAd(platform::AdBannerView& banner) {
  platform::Size ad = banner.adSize();
  double width = view()->bounds().width();
  platform::View::beginAnimations("AdResize");
  platform::View::setAnimationDuration(0.7);
  Rect f = banner.frame();
  // Centres the banner for the size of the ad that came and keeps the height it was placed at: a
  // 300 wide ad on a 320 wide home starts at x 10.
  banner.setFrame(Rect((width - ad.width) / 2, f.y(), ad.width, ad.height));
  platform::View::commitAnimations();
}

}  // namespace zv
