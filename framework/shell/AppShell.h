// What screens ask of the application delegate and the root controller,
// declared here and implemented by app/, so no framework or feature file
// includes app/ and a test can stand a screen up without the whole shell.
// With no shell installed a screen behaves as in the tab-bar layout: the
// operations below answer true and the caller pushes or presents itself.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/shell/RowColours.h"
#include "platform/foundation/SharedValue.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace platform {
class AlertViewDelegate;
class BarButtonItem;
class Image;
class View;
class ViewController;
class Window;
}  // namespace platform

namespace zv {

class ZembraaAppDatabase;

// The root controller's values shared with screens, derived from the
// settings record when the configuration loads.
class RootControllerValues : public RowColours {
 public:
  virtual ~RootControllerValues() = default;

  bool isPremiumDeisgn = false;
  std::optional<platform::Color> tintColor;
  bool showAds = false;
  bool useAlternatingRowColours = false;
  platform::Color navigationTextColor = platform::Color::whiteColor();
  platform::Color navigationTextShadowColor = platform::Color::black().withAlpha(0.5);
  long long musicControllerTabId = 0;
  std::shared_ptr<platform::Image> customButtonImage;
  std::string customButtonURL;
  // A background picture lies behind the More list.
  bool imageToLoad = false;
  // The tab bar's ad banner (nullptr without ads); screens that need the
  // room move it while they show.
  std::shared_ptr<platform::View> adView;

  // Builds the screen a tab descriptor names, or the navigation controller
  // holding it; nullptr for a class no screen registered. count: the
  // screens already built for the same list (the new screen's position).
  virtual std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) {
    (void)tab;
    (void)count;
    return nullptr;
  }
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab) {
    return viewControllerFromJSON(tab, 0);
  }
  virtual void hideAdView() {}
  virtual void showAdView() {}
  // The More list of the grid layout for all the tab screens (the grid
  // home's More tile opens it in a container); nullptr while the root
  // builds none.
  virtual std::shared_ptr<platform::ViewController> moreListViewController(
      const std::vector<std::shared_ptr<platform::ViewController>>& screens) {
    (void)screens;
    return nullptr;
  }
  // Asks the one-time mailing-list question, answered to delegate.
  virtual void checkMailingListEnabled(const std::shared_ptr<platform::AlertViewDelegate>& delegate) {
    (void)delegate;
  }
};

// Button types of the container header (addNavigationBarButtonLeftWithType).
inline constexpr int kHeaderAddType = 4;
inline constexpr int kHeaderTitledType = -1;

// The application delegate's operations: the grid layout's containers and
// the state screens share.
class AppDelegateOperations {
 public:
  virtual ~AppDelegateOperations() = default;

  // True in the tab-bar layout (the caller acts itself).
  virtual bool olderVersionOfApp() { return true; }
  // False when the screen was opened in a grid container; true when the
  // caller must push it itself.
  virtual bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool animated = true,
                                  platform::Rect frame = {}) {
    (void)screen;
    (void)animated;
    (void)frame;
    return true;
  }
  virtual void activateCurrentViewController() {}
  virtual bool popViewContorllerInMasterContainer(bool animated) {
    (void)animated;
    return true;
  }
  virtual bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) {
    (void)screen;
    return true;
  }
  virtual bool dismissModelViewInMasterContainer(bool animated) {
    (void)animated;
    return true;
  }
  // type: a system item of the container header (kHeaderAddType), or
  // kHeaderTitledType for a button showing text.
  virtual void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) {
    (void)type;
    (void)text;
    (void)action;
  }
  virtual void addNavigationBarButtonWithItem(const std::shared_ptr<platform::BarButtonItem>& item) { (void)item; }
  virtual void addNavigationTitleView(const std::shared_ptr<platform::View>& view) { (void)view; }
  // Hides or shows the mini player's bar, which lies above every screen:
  // screens showing a full-window view of their own hide it meanwhile.
  virtual void showMusicPlayer(bool visible) { (void)visible; }
  // The grid home while the grid layout shows it (nullptr in the tab-bar
  // layout): full-screen views that belong over every screen go on it.
  virtual std::shared_ptr<platform::ViewController> gridMasterViewController() { return nullptr; }

  // The app's records store (Core Data operations).
  virtual ZembraaAppDatabase* database() { return nullptr; }
  virtual std::shared_ptr<platform::Window> window() { return nullptr; }
  virtual std::shared_ptr<RootControllerValues> rootViewController() { return nullptr; }

  // State the music, podcast and shop screens share.
  platform::SharedValue masterDataOfMusic;
  int selectedIndexOfMusic = 0;
  bool podcastMusicPlayerList = false;
  bool premiumDesignEnabled = false;
  std::shared_ptr<platform::Image> headerImage;
  // The topmost open grid container (nullptr when none is open).
  std::shared_ptr<platform::ViewController> currentViewController;
};

// The running shell, or nullptr (screens then act as in the tab-bar layout).
std::shared_ptr<AppDelegateOperations> appDelegate();
// Whether screens lay out for the tab bar: no shell runs, or it shows the
// older, tab-bar version of the app rather than the grid.
bool tabBarLayout();
void setAppDelegate(std::shared_ptr<AppDelegateOperations> delegate);
// The root controller's values of the running shell, or nullptr.
std::shared_ptr<RootControllerValues> rootController();

}  // namespace zv
