// The window's root screen: shows the splash, downloads the business's
// settings record and tab list, keeps them in user defaults, derives the
// shared colours, queues the strings bundle download and then builds the
// interface. Owned by the application delegate; a shake reload replaces it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/StoredKeys.h"
#include "framework/content/FeedLoad.h"
#include "framework/images/AMRemoteImageOperation.h"
#include "framework/shell/AppShell.h"
#include "framework/images/AsyncImageView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/system/AdBannerView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace platform {
class NavigationController;
class RecordStore;
}

namespace zv {

class MoreTableViewControlleriPad;
class MoreTableViewDataSource;
class ZAHomeViewController;

class RootViewController : public platform::ViewController,
                           public RootControllerValues,
                           public AsyncImageViewDelegate,
                           public platform::AlertViewDelegate,
                           public platform::NavigationControllerDelegate,
                           public platform::AdBannerViewDelegate {
 public:
  ZV_CLASS_NAME(RootViewController, ViewController)
  explicit RootViewController(std::string layoutName);
  ~RootViewController() override;

  // From the interface file "RootViewController-iPad" on the tablet idiom,
  // else "RootViewController".
  static std::shared_ptr<RootViewController> create();
  // Registers both interface files; each gives the splash as modelView.
  static void registerInterfaceFiles();

  // --- fields
  std::shared_ptr<platform::View> modelView;
  // The settings or tab list request under way.
  FeedLoad configurationLoad;
  bool m_loadingSettings = false;
  std::shared_ptr<platform::TabBarController> tabBarController;
  std::string moreBackgroundImage;
  // The application's record store, opened on first use (most launches
  // never touch it); empty when the shell has none.
  std::function<std::shared_ptr<platform::RecordStore>()> managedObjectContext;
  // The grid layout (premiumDesignInit): the grid home in its navigation
  // controller, which becomes the window's root.
  std::shared_ptr<ZAHomeViewController> homeViewController;
  std::shared_ptr<platform::NavigationController> homeNavigationController;

  // Called when a settings reply has stored an app code (the push token
  // waits for it).
  std::function<void()> didStoreAppCode;
  // The app code the stored configuration was loaded for (launch forgets
  // user defaults "appCode" before the root starts): until a good settings
  // reply names a code, requests carry this one, else the build's own.
  std::string storedAppCode;
  // Why the last configuration load fell back to the stored configuration;
  // empty when it did not. The runner prints it.
  std::string configurationProblem;

  // --- splash
  void showSplash() { showSplashWithAutoClose(true); }
  // Shows the splash and starts the configuration load after 1.0 s.
  void showSplashWithAutoClose(bool autoClose);
  // Fades the splash out, then removes it; does nothing once it is gone.
  void hideSplash();
  void removeSplashScreen();
  bool isSplashShowing() const { return splashController_ != nullptr; }

  // --- configuration
  // Each configuration request gives up after this long, however slowly its
  // reply trickles in, and the stored configuration shows as after any failure.
  static constexpr platform::Duration kConfigurationDeadline{20.0};
  void loadUserTabs() { loadSettings(); }
  void loadSettings();
  void loadTabs();
  static platform::Value defaultTabs();
  static void setDefaultTabs();
  // When no settings reply has named an app code, stores the one the
  // stored configuration belongs to (see storedAppCode) as "appCode", so
  // the tab request and every feed ask for the business whose tabs and
  // cached feeds are on disk, never for none.
  void keepStoredAppCode();
  // True while a configuration request runs.
  bool isLoading() const { return configurationLoad.isLoading(); }

  // --- the interface build; the tab bar and grid issues fill these in
  virtual void displayTabBar();
  virtual void premiumDesignInit();
  // Step one of the build: the shared colours and flags from the settings record.
  void deriveColoursFromSettings(const platform::Value& settings);

  // --- the tab bar, its More lists and the mailing-list question
  using ScreenList = std::vector<std::shared_ptr<platform::ViewController>>;
  // The tablet tab bar's screens: a list of up to 7 as it is, a longer one
  // as its first 6 and a More list of them all.
  ScreenList loadMoreTabsForClassicViewWithController(const ScreenList& screens);
  // The More list for a list of all tab screens: those from the first
  // index that has no place of its own (by idiom and layout) on.
  std::shared_ptr<MoreTableViewControlleriPad> getMoreTableViewControllerTab(const ScreenList& screens);
  // The grid home's More tile: the same list, of every tab screen.
  std::shared_ptr<platform::ViewController> moreListViewController(const ScreenList& screens) override;
  // Asks once per installation whether the user wants to join the mailing
  // list, when the business has a mailing-list tab and asks for it.
  void checkMailingListEnabled(const std::shared_ptr<platform::AlertViewDelegate>& delegate) override;
  // The question's title, message, then its buttons' titles, in English
  // (the keys of their translations): a launch readies their letters before
  // any strings bundle is unpacked.
  static std::vector<std::string> mailingListQuestion();
  // Whether this start may ask it, from what an earlier start stored (a
  // first start may): the launch readies its words off the main thread.
  static bool mayAskForMailingList();
  // The tab-bar layout's answer: "Yes" opens the mailing-list tab.
  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
  // Selects row of the tablet More list and opens it as a tap would.
  void reloadMoreTableViewController(int row, const std::shared_ptr<MoreTableViewControlleriPad>& list);
  // Keeps the edit button off the phone's More list.
  void willShowViewController(platform::NavigationController& navigation, platform::ViewController& screen,
                              bool animated) override;
  // The tab bar while its view lies on the root's, so it and the screen it
  // shows hear the root's appearance.
  std::vector<std::shared_ptr<platform::ViewController>> visibleChildren() const override;
  // The tablet More list in the tab bar, or nullptr.
  std::shared_ptr<MoreTableViewControlleriPad> moreTableViewController() const { return moreList_.lock(); }
  // The address of a More list background file on the content server.
  static std::string moreBackgroundAddress(const std::string& fileName);

  // --- the tab bar's ad banner
  std::string applicationKey(platform::AdBannerView& banner) override;
  std::shared_ptr<platform::ViewController> viewControllerForPresentingModalView(platform::AdBannerView&) override;
  // Takes the ad's size and centres it over the root's view.
  void bannerViewDidLoadAd(platform::AdBannerView& banner) override;
  void hideAdView() override;
  void showAdView() override;

  // --- the screen factory
  // A screen of the class the descriptor's "ViewController" names, titled,
  // iconed and given the descriptor values its class takes; in the tab-bar
  // layout inside a navigation controller when the descriptor asks for one
  // or the screen is a home screen. nullptr (logged) for a class no screen
  // registered: the caller skips the tab.
  std::shared_ptr<platform::ViewController> viewControllerFromJSON(const platform::Value& tab, int count) override;
  using RootControllerValues::viewControllerFromJSON;
  // A tab icon that arrived: its view's tag is the tab id; the tab bar's
  // screen with that id gets the icon.
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) override;
  void finishedLoadingAnImage(AsyncImageView&) override {}
  // Starts loading the phone More list's background picture (the settings'
  // AppID and moreBackgroundImage, on the content server).
  void loadBackgroundImageInQueue();
  // The background picture's download: shown behind the More list.
  void imageLoaded(const AMRemoteImageResult& result);

  // --- orientation
  bool shouldAutorotate() const { return true; }
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void viewDidUnload() override;
  // Cancels the request and the pending load and drops the splash: the end
  // of this controller when a reload replaces it.
  void tearDown();

 private:
  void startRequest(const std::string& url);
  void configurationArrived(FeedResult result);
  // Each takes the reply as the load parsed it (nothing when it is not JSON).
  void settingsArrived(std::optional<platform::Value> parsed);
  void tabsArrived(std::optional<platform::Value> parsed);
  void storeColours(const platform::Value& settings);

  void loadTabIcon(const std::string& address, long long tabId);
  void startHeldTabIcons();
  void assignTabIcon(const std::shared_ptr<platform::Image>& icon, int tag);

  std::shared_ptr<platform::ViewController> splashController_;
  // The phone More list's recolouring data source; the table holds it weakly.
  std::shared_ptr<MoreTableViewDataSource> moreDataSource_;
  std::weak_ptr<MoreTableViewControlleriPad> moreList_;
  platform::TaskId mailingListTask_ = 0;
  // Icon downloads under way, one per address, with the tabs waiting for
  // each: tabs often share an icon, and a download each was as many
  // requests, decodings and cache writes of the same picture. Each goes
  // when it reports.
  struct TabIconDownload {
    std::shared_ptr<AsyncImageView> view;
    std::string address;
    std::vector<int> tabIds;
  };
  std::vector<TabIconDownload> tabIcons_;
  // While the tab bar is built, the icons' downloads wait here, so that the
  // first tab's content is asked for before them (null: not building).
  std::unique_ptr<std::vector<std::pair<std::string, long long>>> heldTabIcons_;
  // Where an arriving tab icon goes, by tab id: the tab bar's position of the
  // first screen with that id behind a navigation controller or in a
  // listing. Asking every screen class of every tab for its id on each icon
  // was a twelfth of a cold start. Built again when the screens it was read
  // from change (iconTargetsOf_).
  struct IconTarget {
    std::size_t index = 0;
    bool listed = false;
    std::size_t listedIndex = 0;
  };
  std::unordered_map<long long, IconTarget> iconTargets_;
  std::vector<const void*> iconTargetsOf_;
  // The tab bar's positions of the lists shown without a navigation
  // controller, matched by their view's tag as each icon arrives.
  std::vector<std::size_t> iconLists_;
  void refreshIconTargets(const std::vector<std::shared_ptr<platform::ViewController>>& controllers);
  platform::TaskId loadTask_ = 0;
  // The app code the settings request asked for, to name it when unknown.
  std::string askedAppCode_;
};

}  // namespace zv
