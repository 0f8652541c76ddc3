#include "app/ZembraVaruAppDelegate.h"

#include "app/ContentChangerViewController.h"
#include "app/MotionWindow.h"
#include "app/RootViewController.h"
#include "app/StoredKeys.h"
#include "app/StringsBundleDownload.h"
#include "app/SuperuserViewController.h"
#include "framework/content/AMCache.h"
#include "framework/content/HttpExchange.h"
#include "framework/settings/BuildSettings.h"
#include "framework/images/ImageQueues.h"
#include "framework/location/LocationManagerController.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/store/ObjectStore.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/screens/PullToRefreshWebViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/TlsPreparation.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WordMeasurer.h"

namespace zv {

using platform::UserDefaults;

std::shared_ptr<ZembraVaruAppDelegate> ZembraVaruAppDelegate::create() {
  auto delegate = std::make_shared<ZembraVaruAppDelegate>();
  install(delegate);
  return delegate;
}

void ZembraVaruAppDelegate::install(const std::shared_ptr<ZembraVaruAppDelegate>& delegate) {
  delegate->window_ = std::make_shared<MotionWindow>();
  setAppDelegate(delegate);
  platform::Application::shared().setDelegate(delegate);
}

ZembraVaruAppDelegate::ZembraVaruAppDelegate() = default;

ZembraVaruAppDelegate::~ZembraVaruAppDelegate() {
  if (overlayTask_) platform::RunLoop::main().cancel(overlayTask_);
  // The player's bar and music go with the shell, before the statics they use.
  LittleMediaPlayer::tearDownSharedInstance();
}

std::shared_ptr<platform::Window> ZembraVaruAppDelegate::window() { return window_; }

std::shared_ptr<RootControllerValues> ZembraVaruAppDelegate::rootViewController() { return rootViewController_; }

void ZembraVaruAppDelegate::showMusicPlayer(bool visible) {
  if (auto player = LittleMediaPlayer::sharedInstance()) player->showMusicPlayer(visible);
}

void ZembraVaruAppDelegate::tearDownMiniPlayer() { LittleMediaPlayer::tearDownSharedInstance(); }

namespace {

// What the tab bar of the tab list an earlier start stored shows: a list
// or a page there is likely opened, and its faces are prepared at launch.
// A first start knows none, and its first list or page loads its own.
platform::StartScreens storedTabBarScreens() {
  // The bar's own tabs: the rest are a tap on More further.
  constexpr std::size_t kTabBarTabs = 5;
  const std::vector<std::string> classes = UserDefaults::standard().read(kTabs, [](const platform::Value& tabs) {
    std::vector<std::string> names;
    if (tabs.is_array())
      for (const auto& tab : tabs) {
        if (names.size() == kTabBarTabs) break;
        names.push_back(platform::stringValue(tab, "ViewController"));
      }
    return names;
  });
  platform::StartScreens screens;
  for (const std::string& screenClass : classes) {
    screens.list = screens.list || TabScreenRegistry::makesKindOf<AMMasterViewController>(screenClass);
    screens.page = screens.page || TabScreenRegistry::makesKindOf<WebViewController>(screenClass);
  }
  return screens;
}

}  // namespace

platform::StartScreens ZembraVaruAppDelegate::startScreens() {
  platform::StartScreens screens = storedTabBarScreens();
  if (RootViewController::mayAskForMailingList()) screens.alert = RootViewController::mailingListQuestion();
  return screens;
}

bool ZembraVaruAppDelegate::didFinishLaunchingWithOptions(const platform::Value&) {
  // Fonts, ICU's date tables and the TLS library are read and set up while
  // the start waits (the splash, then the network), so a process's first
  // page, list, tab list or secure connection does not pay for them.
  WebViewController::registerClass();
  PullToRefreshWebViewController::registerClass();
  platform::prepareTextOffTheMainThread(startScreens());
  platform::DateFormatter::prepareOffTheMainThread();
  platform::prepareTlsOffTheMainThread();
  auto& audio = platform::AudioSession::shared();
  audio.setCategory(platform::kAudioSessionCategoryPlayback);
  audio.setActive(true);

  auto& store = ObjectStore::objectStore();
  auto low = std::make_shared<platform::OperationQueue>();
  low->setName("kLowPriorityQueue");
  low->setMaxConcurrentOperationCount(2);
  low->setSuspended(false);
  store.setObject(low, ImageQueues::kLowPriorityQueue);
  auto high = std::make_shared<platform::OperationQueue>();
  high->setName("kHighPriorityQueue");
  high->setSuspended(false);
  store.setObject(high, ImageQueues::kHighPriorityQueue);
  store.setObject(platform::Bundle::mainBundle()->bundlePath().string(), kMyBundlePath);
  // The payment library's sheet reads from the app's strings, as every screen does.
  platform::PayPal::setTextLookup([](const std::string& english) { return localizedString(english); });
  StringsBundleDownload::removeAbandonedUnpacks();

  databaseName = "shopping.sqlite";
  databasePath = (platform::AppFolders::documents() / databaseName).string();
  checkAndCreateDatabase();
  database_ = std::make_unique<ZembraaAppDatabase>();

  std::string storedCode = UserDefaults::standard().stringForKey(kAppCode);
  UserDefaults::standard().removeObjectForKey(kAppCode);

  ContentChangerViewController::registerClass();
  SuperuserViewController::registerClass();
  installRootViewController();
  rootViewController_->storedAppCode = storedCode;
  window_->makeKeyAndVisible();

  if (!playMovieAtURL()) rootViewController_->showSplash();

  platform::PushRegistry::shared().registerForRemoteNotificationTypes(
      platform::kRemoteNotificationBadge | platform::kRemoteNotificationSound | platform::kRemoteNotificationAlert,
      weak_from_this());
  platform::Application::shared().setApplicationIconBadgeNumber(0);

  std::weak_ptr<ZembraVaruAppDelegate> weak = weak_from_this();
  platform::NotificationCenter::defaultCenter().addObserver(shared_from_this(), kDeviceShaken,
                                                            [weak](const platform::Notification&) {
                                                              if (auto self = weak.lock()) self->deviceshaken();
                                                            });

  audio.setDelegate(weak_from_this());
  audio.setCategory(platform::kAudioSessionCategoryPlayAndRecord);
  audio.overrideOutputToSpeaker(true);
  return true;
}

void ZembraVaruAppDelegate::installRootViewController() {
  auto root = RootViewController::create();
  adoptRootViewController(root);
  window_->setRootViewController(root);
}

void ZembraVaruAppDelegate::adoptRootViewController(const std::shared_ptr<RootViewController>& root) {
  std::weak_ptr<ZembraVaruAppDelegate> weak = weak_from_this();
  // Handed over unopened: opening (and at a first launch creating) the store
  // cost a tenth of a cold start that showed nothing of it.
  root->managedObjectContext = [weak]() -> std::shared_ptr<platform::RecordStore> {
    auto self = weak.lock();
    return self && self->database_ ? self->database_->managedObjectContext() : nullptr;
  };
  root->didStoreAppCode = [weak] {
    if (auto self = weak.lock()) self->appCodeStored();
  };
  rootViewController_ = root;
}

// --- lifecycle

void ZembraVaruAppDelegate::applicationDidEnterBackground() { stopLocationFinding(); }

void ZembraVaruAppDelegate::stopLocationFinding() { LocationManagerController::sharedInstance()->stopLocationFinding(); }

void ZembraVaruAppDelegate::applicationWillEnterForeground() {
  platform::Application::shared().setApplicationIconBadgeNumber(0);
}

void ZembraVaruAppDelegate::applicationWillTerminate() {
  // Pictures still on their way are of no use now; a stalled one must not
  // hold the quit up.
  for (const auto& queue : {ImageQueues::lowPriorityQueue(), ImageQueues::highPriorityQueue()})
    if (queue) queue->cancelAllOperations();
  if (database_) database_->saveContext();
  AMCache::waitForWrites();
}

// --- push token

void ZembraVaruAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const platform::Data& token) {
  UserDefaults::standard().setString(kDevToken, platform::PushRegistry::tokenDescription(token));
  postDevTokenToServer();
}

void ZembraVaruAppDelegate::appCodeStored() {
  if (!tokenPostWaiting_) return;
  // After the settings reply has been handled, not inside it.
  std::weak_ptr<ZembraVaruAppDelegate> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->postDevTokenToServer();
  });
}

void ZembraVaruAppDelegate::postDevTokenToServer() {
  auto& defaults = UserDefaults::standard();
  std::string token = defaults.stringForKey(kDevToken);
  std::string code = defaults.stringForKey(kAppCode);
  if (token.empty()) return;
  if (code.empty()) {
    tokenPostWaiting_ = true;
    return;
  }
  tokenPostWaiting_ = false;
  platform::UrlRequest request;
  request.url = BuildSettings::current().url("/iphone/apns.php");
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = "devToken=" + platform::formEncode(token) + "&appCode=" + platform::formEncode(code);
  request.timeout = kTokenPostTimeout;
  request.deadline = kTokenPostTimeout;
  // The reply means nothing to the app, so nothing waits for it: the main
  // thread only hands the post over (a token may arrive while music plays).
  HttpExchange::start(std::move(request), nullptr);
}

// --- shake and reload

void ZembraVaruAppDelegate::deviceshaken() {
  auto& defaults = UserDefaults::standard();
  if (defaults.stringForKey(kAppCode).empty()) return;
  AMCache::purgeExpiredItemsFromCache(0);
  defaults.removeObjectForKey(kAppCode);
  reloadEverything();
}

void ZembraVaruAppDelegate::reloadEverything() {
  masterViewController.reset();
  currentViewController.reset();
  auto previous = rootViewController_;
  if (previous) {
    previous->tearDown();
    if (previous->isViewLoaded()) previous->view()->removeFromSuperview();
  }
  tearDownMiniPlayer();
  premiumDesignEnabled = false;
  installRootViewController();
  rootViewController_->showSplash();
}

// --- developer build

void ZembraVaruAppDelegate::showSuperuserViewController() {
  if (rootViewController_) rootViewController_->tearDown();
  rootViewController_.reset();
  if (!superuserViewController) superuserViewController = SuperuserViewController::create();
  window_->setRootViewController(superuserViewController);
}

// --- cart database

// Nothing in the process opens the cart's file, so its copy (a fifth of the
// launch before the settings request, on the disk) waits on the background
// file queue instead of the main thread. The resource is looked up here:
// the lookup reads the preferred languages, which are the main thread's.
void ZembraVaruAppDelegate::checkAndCreateDatabase() {
  if (platform::files::exists(databasePath)) return;
  auto resource = platform::Bundle::mainBundle()->pathForResource(databaseName, "");
  if (!resource) return;
  platform::files::writeLater([resource = std::move(*resource), path = databasePath] {
    if (!platform::files::exists(path)) platform::files::copy(resource, path);
  });
}

// --- splash video

bool ZembraVaruAppDelegate::playMovieAtURL() {
  auto bundle = platform::Bundle::mainBundle();
  const bool pad = platform::Device::isPad();
  std::optional<std::filesystem::path> file;
  if (pad) file = bundle->pathForResource("DefaultVideo-iPad", "mp4");
  if (!file) file = bundle->pathForResource("DefaultVideo", "mp4");
  if (!file) return false;

  auto player = platform::MoviePlayer::create(file->string());
  player->scalingMode = platform::MovieScalingMode::AspectFill;
  moviePlayer = player;
  const bool fullscreen = player->supportsFullscreen();
  if (fullscreen) {
    player->view()->setFrame(pad ? platform::Rect(0, 0, 768, 1024) : platform::Rect(0, 0, 320, 480));
    player->controlStyle = platform::MovieControlStyle::None;
    player->setFullscreen(true, true);
    player->shouldAutoplay = true;
  }

  std::weak_ptr<ZembraVaruAppDelegate> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {platform::kMoviePlayerPlaybackDidFinishNotification,
                           platform::kMoviePlayerDidExitFullscreenNotification}) {
    center.addObserver(
        shared_from_this(), name,
        [weak](const platform::Notification&) {
          if (auto self = weak.lock()) self->movieWindowTouched();
        },
        player.get());
  }
  overlayTask_ = platform::RunLoop::main().postAfter(platform::Duration(1.0), [weak] {
    if (auto self = weak.lock()) {
      self->overlayTask_ = 0;
      self->visibleBackgroundView();
    }
  });
  // The splash goes up first so that it lies behind the video.
  rootViewController_->showSplashWithAutoClose(false);
  if (fullscreen) {
    window_->addSubview(player->view());
    player->play();
  }
  return true;
}

void ZembraVaruAppDelegate::visibleBackgroundView() {
  // A video that already ended must not be ended again by a tap.
  if (!moviePlayer) return;
  auto key = platform::Window::keyWindow();
  if (!key) return;
  auto control = std::make_shared<platform::Control>(key->bounds());
  control->backgroundColor = platform::Color::clear();
  control->accessibilityLabel = "Skip video";
  std::weak_ptr<ZembraVaruAppDelegate> weak = weak_from_this();
  control->addTarget(platform::ControlEvent::TouchDown, [weak] {
    if (auto self = weak.lock()) self->movieWindowTouched();
  });
  key->addSubview(control);
  overlay = control;
}

void ZembraVaruAppDelegate::movieWindowTouched() {
  if (overlayTask_) platform::RunLoop::main().cancel(overlayTask_);
  overlayTask_ = 0;
  if (auto control = overlay.lock()) control->removeFromSuperview();
  overlay.reset();
  if (!moviePlayer) return;
  auto player = std::move(moviePlayer);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::kMoviePlayerPlaybackDidFinishNotification);
  center.removeObserver(this, platform::kMoviePlayerDidExitFullscreenNotification);
  player->stop();
  player->view()->removeFromSuperview();
  if (rootViewController_) {
    rootViewController_->view()->alpha = 1;
    rootViewController_->hideSplash();
  }
}

}  // namespace zv
