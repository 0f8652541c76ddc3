// The grid layout's one permanent screen: the business's home feed as a
// full-screen background (one picture, or the sliding strip), an optional
// header picture under a colour tint, and the overlay menu of tab tiles
// along one edge. A tile opens its tab's screen in a sliding container over
// the home; the home is also the master the shell stacks further
// containers on. Its music side (mini player, remote-control events) is
// kept apart in ZAHomeViewControllerMusic.cpp.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/ContainerMasterViewController.h"
#include "app/UICustomScrollButton.h"
#include "app/ZAOverlayMenuView.h"
#include "framework/screens/AMDetailSharingViewController.h"
#include "framework/images/AsyncImageView.h"
#include "framework/images/SlidingImageView.h"
#include "platform/services/system/AdBannerView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class GridHomeMusicBar;

// User defaults: "YES" starts the overlay menu folded.
inline const char* const kFolded = "folded";
// User defaults: the mini player's bar is showing (opened screens are shorter).
inline const char* const kMusicOnFront = "MusicOnFront";

class ZAHomeViewController : public AMDetailSharingViewController,
                             public UICustomScrollButtonDelegate,
                             public AsyncImageViewDelegate,
                             public platform::AdBannerViewDelegate,
                             public platform::ScrollViewDelegate,
                             public SlidingImageViewDelegate,
                             public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(ZAHomeViewController, AMDetailSharingViewController)
  static constexpr const char* kPhoneInterfaceFile = "ZAHomeViewController";
  static constexpr const char* kPadInterfaceFile = "ZAHomeViewController-iPad";
  static constexpr int kHeaderImageTag = 102;
  static constexpr int kBackgroundImageTag = 1999;
  static constexpr int kCustomButtonTag = 2000;
  static constexpr double kSlideSeconds = 0.4;

  // From the interface file of the device's idiom.
  static std::shared_ptr<ZAHomeViewController> create();
  // Both interface files: the background picture, the sliding strip, the
  // icon scroll view and its page control.
  static void registerInterfaceFiles();
  explicit ZAHomeViewController(std::string layoutName);
  ~ZAHomeViewController() override;

  // The business's home tab, sent with the home feed.
  int tab_id = 0;
  std::shared_ptr<ContainerMasterViewController> containerMasterViewController;
  // Open containers, bottom first: the home's own and those the shell adds.
  std::vector<std::shared_ptr<platform::ViewController>> subControllers;
  std::shared_ptr<AsyncImageView> navigationImageView;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicatorView_;
  std::shared_ptr<platform::AdBannerView> adView;
  int yPositionOfMusicBar = 1;
  long long musicControllerTabId = 0;
  std::shared_ptr<ZAOverlayMenuView> overlayMenu;

  // --- interface-file outlets
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<SlidingImageView> backgroundScrollView;
  std::shared_ptr<platform::ScrollView> iconScrollView;
  std::shared_ptr<platform::PageControl> pagesInScroll;
  std::vector<std::shared_ptr<platform::ViewController>> arrayOfControllers;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void populateFromDetail() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  bool shouldAutorotate() const { return true; }

  // A failed home feed ends the wait: spinner and network indicator stop.
  void didFailWithError(const platform::Error& error) override;
  void connectionDidFinishLoading() override;

  // --- opening tabs
  // The tab with this tab_id; "1" opens the full tab list.
  void moveToController(const std::string& tabId) override;
  void moveToControllerWithDic(const platform::Value& tab) override;
  // Wraps screen in a new container of the home's own and slides it in.
  void addControllerToContainer(const std::shared_ptr<platform::ViewController>& screen);
  void addSubControllers(const std::shared_ptr<platform::ViewController>& container);
  std::shared_ptr<UICustomScrollButton> customButtonWithTab(const platform::Value& tab, platform::Rect frame);

  // --- images
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) override;
  void stopAnimating();
  void refreshIconScrollViewPosition();
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  // --- the mailing-list question (its tag is the mailing-list tab's id)
  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
  // The sharing sheet's answer stays the base's.
  using AMDetailSharingViewController::didDismissWithButtonIndex;

  // --- the ad banner of the home's own container
  std::string applicationKey(platform::AdBannerView&) override;
  std::shared_ptr<platform::ViewController> viewControllerForPresentingModalView(platform::AdBannerView&) override;
  void bannerViewDidLoadAd(platform::AdBannerView& banner) override;

  // --- the music bar (ZAHomeViewControllerMusic.cpp)
  // Last step of the feed reply: starts the mini player with the music
  // tab's play list when the business asks for it.
  void startMusicBar();
  // The home comes into view with no container open: the bar goes back
  // against the home's bottom edge.
  void placeMusicBar();
  // A tab screen has opened: the bar moves out of its way.
  void adjustLittleMediaPlayerFrame();

 private:
  std::shared_ptr<GridHomeMusicBar> musicBar_;
  void buildHeaderAndOverlayMenu();
  void openFullTabList();
  void setBackgroundImage(const std::shared_ptr<platform::Image>& image);
  // Loaders that are not on screen, kept until they report.
  std::shared_ptr<AsyncImageView> backgroundLoader_;
  std::shared_ptr<AsyncImageView> customButtonLoader_;
};

}  // namespace zv
