// The shell's presentation operations: in the grid layout every screen a
// feature opens slides in over the grid home in a container of its own,
// and modal screens go up from the topmost container. In the tab-bar layout
// (no grid home) each operation answers true and the caller acts itself.
#include <cmath>

#include "app/ContainerMasterViewController.h"
#include "app/MotionWindow.h"
#include "app/RootViewController.h"
#include "app/ZAHomeViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Window.h"

namespace zv {

using platform::Rect;

namespace {

// Null for a null controller and also for one that is not a container, so the bar and pop requests
// below do nothing when something else is in front.
std::shared_ptr<ContainerMasterViewController> asContainer(const std::shared_ptr<platform::ViewController>& c) {
  return std::dynamic_pointer_cast<ContainerMasterViewController>(c);
}

}  // namespace

bool ZembraVaruAppDelegate::olderVersionOfApp() { return masterViewController == nullptr; }

// The result tells who acts: true leaves the opening to the caller, false means the request ends
// here. A null screen in the grid layout also gives false, and nothing opens.
bool ZembraVaruAppDelegate::addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool animated,
                                               Rect frame) {
  auto home = std::dynamic_pointer_cast<ZAHomeViewController>(masterViewController);
  if (!home) return true;
  if (!screen) return false;

  auto container = ContainerMasterViewController::create();
  container->masterViewSelected = false;
  container->titleText = screen->title();
  auto panel = container->view();
  panel->backgroundColor = platform::Color::clear();
  auto shown = screen->view();
  panel->addSubview(shown);

  auto& defaults = platform::UserDefaults::standard();
  const bool music = defaults.boolForKey(kMusicOnFront);
  // Used by the tablet branch alone; the phone branch keeps the top 44 points free whatever the
  // music setting.
  const double header = music ? 24 : 44;
  if (platform::Device::isPad() && frame.height() != 0) {
    // The panel grows by the header so that the screen keeps its height: 600 gives a panel of 644
    // and a screen of 644 - 44 = 600, or 624 and 600 with music.
    panel->setFrame(Rect(0, 0, frame.width(), frame.height() + header));
    shown->setFrame(Rect(frame.x(), frame.y(), frame.width(), panel->frame().height() - header));
  } else {
    // The given frame is ignored here, also on a tablet when its height is 0. A 320 x 480 window
    // gives a panel of 460 and a screen of 416, or 376 with music.
    Rect window = window_ ? window_->frame() : platform::Device::screenBounds();
    double W = window.width(), H = window.height();
    panel->setFrame(Rect(0, 0, W, H - 20));
    shown->setFrame(Rect(0, 44, W, std::trunc(H - 64) - (music ? 40 : 0)));
    shown->clipsToBounds = true;
  }

  std::string adKey = platform::stringValue(defaults.objectForKey(kSettings), "AdWhirlID");
  if (!adKey.empty() && !TabScreenRegistry::isAdFree(*screen)) {
    // The earlier banner may still lie in its own screen's view, so it is cut off from this object
    // before the pointer moves on to the new one.
    if (adView) adView->setDelegate({});
    adView = platform::AdBannerView::create(weak_from_this());
    adView->setFrame(adView->frame().offsetBy(0, platform::Device::isPad() ? 911 : 370));
    adView->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
    shown->addSubview(adView);
  }

  // The home's list is the stack of open containers: its back must be the front one, because
  // closing pops the back.
  container->addSubControllers(screen);
  home->addSubControllers(container);

  panel->layer.shadowOffset = {0, 0};
  panel->layer.shadowOpacity = 0.75;
  panel->layer.shadowRadius = 10;
  panel->layer.shadowColor = platform::Color::black();
  // The shadow falls outside the panel's bounds, so clipping would cut it off.
  panel->clipsToBounds = false;

  auto homeView = home->view();
  if (animated) {
    // The resting frame is taken before the shift: over a home 320 wide the panel starts at x =
    // 320 and slides to 0.
    Rect resting = panel->frame();
    panel->setFrame(resting.offsetBy(homeView->bounds().width(), 0));
    platform::View::animate(ContainerMasterViewController::kSlideSeconds, [panel, resting] { panel->setFrame(resting); });
  }
  homeView->addSubview(panel);
  // Set before the appearance calls, so that a bar button or title requested during them reaches
  // this container and not the one below.
  currentViewController = container;
  container->viewWillAppear(animated);
  container->viewDidAppear(animated);
  return false;
}

void ZembraVaruAppDelegate::activateCurrentViewController() {
  // The move empties the member before the calls, while the local pointer keeps the closing
  // container alive until they return.
  if (auto closing = std::move(currentViewController)) {
    closing->viewWillDisappear(true);
    closing->viewDidDisappear(true);
  }
  currentViewController.reset();
  auto home = std::dynamic_pointer_cast<ZAHomeViewController>(masterViewController);
  if (!home) return;
  // Takes the back entry for the one just closed. With the list empty, the home itself is told
  // that it appears.
  if (!home->subControllers.empty()) home->subControllers.pop_back();
  if (!home->subControllers.empty()) {
    currentViewController = home->subControllers.back();
    currentViewController->viewWillAppear(true);
    currentViewController->viewDidAppear(true);
  } else {
    home->viewWillAppear(true);
    home->viewDidAppear(true);
  }
}

bool ZembraVaruAppDelegate::popViewContorllerInMasterContainer(bool) {
  if (olderVersionOfApp()) return true;
  if (auto container = asContainer(currentViewController)) container->viewWillHide();
  return false;
}

// The container in front presents, else the home; true comes back only when there is neither.
bool ZembraVaruAppDelegate::presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) {
  auto host = currentViewController ? currentViewController : masterViewController;
  if (!host) return true;
  host->presentModalViewController(screen, true);
  return false;
}

// The host is chosen anew, so a sheet is reached only while the controller that presented it is
// still in front.
bool ZembraVaruAppDelegate::dismissModelViewInMasterContainer(bool animated) {
  auto host = currentViewController ? currentViewController : masterViewController;
  if (!host) return true;
  host->dismissModalViewController(animated);
  return false;
}

// Without a container in front the request and its action are dropped, not kept for the next one.
void ZembraVaruAppDelegate::addNavigationBarButtonLeftWithType(int type, const std::string& text,
                                                               std::function<void()> action) {
  if (auto container = asContainer(currentViewController))
    container->addNavigationBarButtonLeftWithType(type, text, std::move(action));
}

void ZembraVaruAppDelegate::addNavigationBarButtonWithItem(const std::shared_ptr<platform::BarButtonItem>& item) {
  if (auto container = asContainer(currentViewController)) container->addNavigationBarButtonItem(item);
}

void ZembraVaruAppDelegate::addNavigationTitleView(const std::shared_ptr<platform::View>& view) {
  if (auto container = asContainer(currentViewController)) container->addNavigationTitleView(view);
}

// --- the containers' banner

std::string ZembraVaruAppDelegate::applicationKey(platform::AdBannerView&) {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey(kSettings), "AdWhirlID");
}

std::shared_ptr<platform::ViewController> ZembraVaruAppDelegate::viewControllerForPresentingModalView(
    platform::AdBannerView&) {
  return currentViewController;
}

void ZembraVaruAppDelegate::bannerViewDidLoadAd(platform::AdBannerView& banner) {
  // The loaded check keeps a late banner from building a view. The ad is then centred in the width
  // and keeps its y: 320 in 768 gives x = 224.
  double width = currentViewController && currentViewController->isViewLoaded()
                     ? currentViewController->view()->bounds().width()
                     : banner.superview() ? banner.superview()->bounds().width() : banner.frame().width();
  platform::Size ad = banner.adSize();
  platform::View::beginAnimations("AdResize");
  platform::View::setAnimationDuration(0.7);
  Rect f = banner.frame();
  banner.setFrame(Rect((width - ad.width) / 2, f.y(), ad.width, ad.height));
  platform::View::commitAnimations();
}

}  // namespace zv
