// The application delegate: prepares the process-wide services at launch
// (image queues, cart file, records store), creates the root controller,
// plays the splash video, sends the push token, reacts to the lifecycle and
// rebuilds the whole interface on a shake while an app code is active. One
// per process, installed as the running shell (zv::appDelegate()).
#pragma once
#include <memory>
#include <string>

#include "app/ShellOperations.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/system/AdBannerView.h"
#include "platform/services/system/Application.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/media/MoviePlayer.h"
#include "platform/services/system/PushRegistry.h"

namespace platform {
class Control;
class ViewController;
struct StartScreens;
}  // namespace platform

namespace zv {

class MotionWindow;
class RootViewController;
class SuperuserViewController;

inline const char* const kDevToken = "devToken";

class ZembraVaruAppDelegate : public AppDelegateOperations,
                              public ShellOperations,
                              public platform::ApplicationDelegate,
                              public platform::PushRegistryDelegate,
                              public platform::AudioSessionDelegate,
                              public platform::AdBannerViewDelegate,
                              public std::enable_shared_from_this<ZembraVaruAppDelegate> {
 public:
  // The delegate with its window (a MotionWindow filling the screen),
  // installed as the running shell and the application's delegate.
  static std::shared_ptr<ZembraVaruAppDelegate> create();
  // The same for a delegate made elsewhere (a subclass).
  static void install(const std::shared_ptr<ZembraVaruAppDelegate>& delegate);
  ZembraVaruAppDelegate();
  ~ZembraVaruAppDelegate() override;
  // What a launch prepares the text of off the main thread, from what an
  // earlier start stored: the tab bar's first screens' kinds, and the
  // mailing-list question where this start may ask it.
  static platform::StartScreens startScreens();

  // The launch sequence; returns true.
  bool didFinishLaunchingWithOptions(const platform::Value& options = {});

  // --- lifecycle
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationWillTerminate() override;

  // --- push token
  void didRegisterForRemoteNotificationsWithDeviceToken(const platform::Data& token) override;
  void didFailToRegisterForRemoteNotificationsWithError(const platform::Error&) override {}
  // Posts "devToken" and "appCode" to /iphone/apns.php without waiting for
  // the reply (given up after a time-out). Held back until a settings reply
  // has stored an app code.
  void postDevTokenToServer();
  bool isTokenPostWaiting() const { return tokenPostWaiting_; }
  static constexpr platform::Duration kTokenPostTimeout{15.0};

  // --- shake and reload
  void deviceshaken();
  void reloadEverything() override;

  // --- developer build
  // The launcher takes the window in place of the root controller, whose
  // load stops; from there a developer launches the app for any code.
  void showSuperuserViewController();
  // Makes root the shell's root controller (records store, app-code
  // callback); where its view goes is the caller's affair.
  void adoptRootViewController(const std::shared_ptr<RootViewController>& root) override;
  std::shared_ptr<SuperuserViewController> superuserViewController;

  // --- launch helpers
  // Copies resources' "shopping.sqlite" to databasePath when nothing is
  // there, on the background file queue (files::waitForLaterWrites); a
  // missing resource or a failed copy is ignored.
  void checkAndCreateDatabase();
  // Starts the splash video; false when there is none.
  bool playMovieAtURL();
  void visibleBackgroundView();
  void movieFinishedCallback() { movieWindowTouched(); }
  void MPMoviePlayerDidExitFullscreen() { movieWindowTouched(); }
  void movieWindowTouched();

  // --- the shell's answers to screens
  ZembraaAppDatabase* database() override { return database_.get(); }
  std::shared_ptr<platform::Window> window() override;
  std::shared_ptr<RootControllerValues> rootViewController() override;
  // The mini player's bar, when it shows.
  void showMusicPlayer(bool visible) override;
  std::shared_ptr<platform::ViewController> gridMasterViewController() override { return masterViewController; }
  std::shared_ptr<MotionWindow> motionWindow() const { return window_; }
  std::shared_ptr<RootViewController> root() const { return rootViewController_; }

  // --- the grid layout's containers (ZembraVaruAppDelegatePresentation.cpp)
  bool olderVersionOfApp() override;
  bool addViewToContainer(const std::shared_ptr<platform::ViewController>& screen, bool animated = true,
                          platform::Rect frame = {}) override;
  void activateCurrentViewController() override;
  bool popViewContorllerInMasterContainer(bool animated) override;
  bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) override;
  bool dismissModelViewInMasterContainer(bool animated) override;
  void addNavigationBarButtonLeftWithType(int type, const std::string& text, std::function<void()> action) override;
  void addNavigationBarButtonWithItem(const std::shared_ptr<platform::BarButtonItem>& item) override;
  void addNavigationTitleView(const std::shared_ptr<platform::View>& view) override;
  // The banner of the container opened last.
  std::string applicationKey(platform::AdBannerView&) override;
  std::shared_ptr<platform::ViewController> viewControllerForPresentingModalView(platform::AdBannerView&) override;
  void bannerViewDidLoadAd(platform::AdBannerView& banner) override;

  // --- shared properties
  // The grid home while the grid layout is active.
  std::shared_ptr<platform::ViewController> masterViewController;
  void setMasterViewController(std::shared_ptr<platform::ViewController> master) override {
    masterViewController = std::move(master);
  }
  std::shared_ptr<platform::AdBannerView> adView;
  std::string databaseName;
  std::string databasePath;
  std::shared_ptr<platform::MoviePlayer> moviePlayer;
  std::weak_ptr<platform::Control> overlay;  // kept by the window it lies on
  platform::Value storeInfo = platform::Value::array();
  platform::Value paymentGatewayInfo = platform::Value::object();
  std::string volusion_Products;

 protected:
  // Stops the shared location service (background).
  void stopLocationFinding();
  // Operations of parts built later, called here; those parts fill them in.
  // Takes the mini player down (reload).
  virtual void tearDownMiniPlayer();

 private:
  void installRootViewController();
  void appCodeStored();

  std::shared_ptr<MotionWindow> window_;
  std::shared_ptr<RootViewController> rootViewController_;
  std::unique_ptr<ZembraaAppDatabase> database_;
  bool tokenPostWaiting_ = false;
  platform::TaskId overlayTask_ = 0;
};

}  // namespace zv
