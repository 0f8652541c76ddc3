#include "app/RootViewController.h"

#include <algorithm>
#include <cmath>

#include "app/StringsBundleDownload.h"
#include "app/ZAHomeViewController.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/Commons.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zv {

using platform::Rect;
using platform::UserDefaults;
using platform::Value;

namespace {

// The settings' colours the screens take from the object store.
constexpr const char* kColourKeys[] = {"ButtonTextColor", "FeatureTextColor", "ButtonBgColor"};

// The code as the request carries it; "(null)" stands in for none, as the
// platform formats a missing object.
std::string codeText(const std::string& code) {
  return code.empty() ? "(null)" : code;
}

bool isArrayOfDictionaries(const Value& v) {
  return v.is_array() && std::all_of(v.begin(), v.end(), [](const Value& e) { return e.is_object(); });
}

// The splash art of the app's own resources, filling the screen.
std::shared_ptr<platform::View> makeSplash(bool pad) {
  Rect frame = platform::Screen::main().applicationFrame();
  auto splash = std::make_shared<platform::View>(Rect(0, 0, frame.width(), frame.height()));
  splash->backgroundColor = platform::Color::black();
  splash->accessibilityLabel = "Splash";
  auto bundle = platform::Bundle::mainBundle();
  std::optional<std::filesystem::path> art;
  if (bundle && pad) art = bundle->pathForResource("Default-Portrait", "png");
  if (bundle && !art) art = bundle->pathForResource("Default", "png");
  if (art) {
    // Decoded only if drawn: most starts replace it before a first frame.
    auto image = std::make_shared<platform::ImageView>(platform::Image::fromFileDecodedWhenNeeded(*art));
    image->setFrame(splash->bounds());
    image->contentMode = platform::ContentMode::ScaleAspectFill;
    image->clipsToBounds = true;
    image->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    splash->addSubview(image);
  }
  return splash;
}

std::shared_ptr<platform::View> buildRoot(platform::Responder& owner, bool pad) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  if (auto* root = dynamic_cast<RootViewController*>(&owner)) root->modelView = makeSplash(pad);
  return view;
}

}  // namespace

RootViewController::RootViewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

RootViewController::~RootViewController() {
  if (loadTask_) platform::RunLoop::main().cancel(loadTask_);
  if (mailingListTask_) platform::RunLoop::main().cancel(mailingListTask_);
}

void RootViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add("RootViewController", [](platform::Responder& owner) { return buildRoot(owner, false); });
  registry.add("RootViewController-iPad", [](platform::Responder& owner) { return buildRoot(owner, true); });
}

std::shared_ptr<RootViewController> RootViewController::create() {
  if (!platform::LayoutRegistry::shared().contains("RootViewController")) registerInterfaceFiles();
  return std::make_shared<RootViewController>(platform::Device::isPad() ? "RootViewController-iPad"
                                                                        : "RootViewController");
}

// --- splash

void RootViewController::showSplashWithAutoClose(bool) {
  if (!modelView) view();
  if (modelView && !splashController_) {
    splashController_ = std::make_shared<platform::ViewController>();
    splashController_->setView(modelView);
    modelView->alpha = 1;
    modelView->transform = platform::Device::orientation() == platform::InterfaceOrientation::PortraitUpsideDown
                               ? platform::AffineTransform::rotation(M_PI)
                               : platform::AffineTransform::rotation(0);
    presentModalViewController(splashController_, false);
  }
  if (loadTask_) platform::RunLoop::main().cancel(loadTask_);
  std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
  loadTask_ = platform::RunLoop::main().postAfter(platform::Duration(1.0), [weak] {
    if (auto self = weak.lock()) {
      self->loadTask_ = 0;
      self->loadUserTabs();
    }
  });
}

void RootViewController::hideSplash() {
  if (!modelView || !splashController_) return;
  auto splash = modelView;
  // The screen under the splash comes back before the splash slides away:
  // on a phone the splash covers it, and what shows meanwhile (a launch
  // alert) would otherwise stand on an empty, black window.
  auto window = splash->window();
  std::move(splashController_)->dismissModalViewController(false);
  if (window && view()->window() == window) window->insertSubviewAbove(splash, view().get());
  std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
  platform::View::animate(
      1.0,
      [splash] {
        Rect f = splash->frame();
        splash->setFrame(Rect(f.x(), -f.height(), f.width(), f.height()));
        splash->alpha = 0;
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeSplashScreen();
      });
}

void RootViewController::removeSplashScreen() {
  if (!modelView) return;
  if (auto splash = std::move(splashController_)) splash->dismissModalViewController(false);
  modelView->removeFromSuperview();
  modelView.reset();
  if (isPremiumDeisgn) premiumDesignInit();
}

// --- configuration requests

// The guard comes before the flag: a request asked for while another runs
// must not relabel the reply of the one in flight.
void RootViewController::loadSettings() {
  if (isLoading()) return;
  m_loadingSettings = true;
  auto& defaults = UserDefaults::standard();
  std::string code = defaults.stringForKey(kBuildAppCode);
  if (code.empty()) code = defaults.stringForKey(kAppCode);
  askedAppCode_ = code;
  auto args = ContentRequest::standardArgs(0, ContentRequest::kVersionArg, {{"app_code", codeText(code)}});
  // The main thread waits for this reply with nothing else to do.
  configurationLoad.parseOffMainThread = false;
  startRequest(BuildSettings::current().url("/iphone/settings.php" + ContentRequest::query(args)));
}

void RootViewController::loadTabs() {
  if (isLoading()) return;
  m_loadingSettings = false;
  std::string code = UserDefaults::standard().stringForKey(kAppCode);
  auto args = ContentRequest::standardArgs(0, ContentRequest::kVersionArg, {{"app_code", codeText(code)}});
  // This reply comes while the strings bundle's download blocks the main
  // thread: parsed meanwhile on a worker, it is ready when the download ends.
  configurationLoad.parseOffMainThread = true;
  startRequest(BuildSettings::current().url("/iphone/tabs.php" + ContentRequest::query(args)));
}

void RootViewController::keepStoredAppCode() {
  auto& defaults = UserDefaults::standard();
  if (!defaults.stringForKey(kAppCode).empty()) return;
  std::string code = storedAppCode.empty() ? defaults.stringForKey(kBuildAppCode) : storedAppCode;
  if (!code.empty()) defaults.setString(kAppCode, code);
}

void RootViewController::startRequest(const std::string& url) {
  // The load is this controller's member and ends with it; the configuration
  // has its own overall deadline, after which the stored one shows.
  FeedRequest request{url, 0, {}, std::nullopt};
  request.deadline = kConfigurationDeadline;
  configurationLoad.fromNetwork(std::move(request), [this](FeedResult result) { configurationArrived(std::move(result)); });
}

namespace {

// What the app falls back on when no configuration arrives: the one an
// earlier start stored, or, on a first start, none at all.
bool hasStoredTabs() {
  Value tabs = UserDefaults::standard().objectForKey("tabs");
  return tabs.is_array() && !tabs.empty();
}

std::string fallbackNote() {
  return hasStoredTabs() ? "; using the stored configuration"
                         : "; no configuration is stored yet, so there are no tabs to show";
}

// On a first start nothing stands in for the business: the built-in tabs
// show, empty, and the user is told why.
void sayNothingStandsIn() {
  std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("The business could not be loaded."),
                                        nullptr, localizedString("OK"))
      ->show();
}

}  // namespace

void RootViewController::configurationArrived(FeedResult result) {
  const char* name = m_loadingSettings ? "settings.php" : "tabs.php";
  if (result.failure == FeedResult::Failure::Transport) {
    configurationProblem = std::string("cannot reach the content server (") + name + "): " + result.error->message +
                           fallbackNote();
    platform::logWarning(configurationProblem);
    if (m_loadingSettings) keepStoredAppCode();
    const bool nothingStored = !hasStoredTabs();
    displayTabBar();
    if (nothingStored) sayNothingStandsIn();
    return;
  }
  if (result.failure == FeedResult::Failure::Status) {
    // An error page is no configuration: keep the last good one, as on a failed request.
    configurationProblem = std::string(name) + " answered with status " + std::to_string(result.status) +
                           fallbackNote();
    if (m_loadingSettings && result.status == 404)
      configurationProblem = "the content server knows no app code \"" +
                             (askedAppCode_.empty() ? std::string("(null)") : askedAppCode_) +
                             "\" (settings.php answered with status 404)" + fallbackNote();
    platform::logWarning(configurationProblem);
    if (m_loadingSettings) keepStoredAppCode();
    const bool nothingStored = !hasStoredTabs();
    displayTabBar();
    if (nothingStored) sayNothingStandsIn();
    return;
  }
  // A reply that is not JSON is judged by the record's own checks below.
  // Parsed once, by the load: the tab list's parse is a good part of a start.
  if (m_loadingSettings)
    settingsArrived(std::move(result.reply));
  else
    tabsArrived(std::move(result.reply));
}

void RootViewController::settingsArrived(std::optional<Value> parsed) {
  auto& defaults = UserDefaults::standard();
  if (parsed && parsed->is_array() && !parsed->empty() && parsed->front().is_object()) {
    Value record = std::move(parsed->front());
    if (const Value* url = platform::find(record, "AppStoreURL"); url && url->is_null()) record["AppStoreURL"] = "";
    std::string position = platform::stringValue(record, "premium_navigation_position");
    if (platform::has(record, "premium_navigation_position") &&
        (position == "0" || position == "2" || position == "1"))
      record["MusicOnFront"] = "0";
    // The record moves into the defaults: a copy of it was a good part of
    // handling the reply, on the way to the tab list's request.
    std::optional<Value> code;
    if (const Value* c = platform::find(record, "appCode"); c && !c->is_null()) code = *c;
    defaults.setObject(kSettings, std::move(record));
    defaults.setNeedsSave();
    if (code) {
      defaults.setObject(kAppCode, std::move(*code));
      if (didStoreAppCode) didStoreAppCode();
    } else {
      // A reply that names no app code leaves the one asked with in force.
      keepStoredAppCode();
    }
  } else {
    configurationProblem = "settings.php reply is not a settings record; keeping the stored settings";
    platform::logWarning(configurationProblem);
    keepStoredAppCode();
  }
  // Only the colours are taken from the stored record, in place.
  storeColours(defaults.read(kSettings, [](const Value& settings) {
    Value colours = Value::object();
    for (const char* key : kColourKeys)
      if (const Value* colour = platform::find(settings, key)) colours[key] = *colour;
    return colours;
  }));
  ObjectStore::objectStore().setObject(platform::Bundle::mainBundle()->bundlePath().string(), kMyBundlePath);
  // Queued before the tab request starts, so it runs (and, being
  // synchronous, ends) before the tab list reply is handled.
  platform::RunLoop::main().post([] { StringsBundleDownload::run(); });
  loadTabs();
  // The download still runs, and ends, where it was queued (after the token
  // post is handed over); only its request leaves now, so the TLS set-up
  // and the server's reply overlap what runs before it.
  StringsBundleDownload::sendAhead();
}

void RootViewController::tabsArrived(std::optional<Value> parsed) {
  if (parsed && isArrayOfDictionaries(*parsed)) {
    UserDefaults::standard().setObject(kTabs, std::move(*parsed));
    UserDefaults::standard().setNeedsSave();
  } else {
    configurationProblem = "tabs.php reply is not a list of tabs; keeping the stored tab list";
    platform::logWarning(configurationProblem);
  }
  displayTabBar();
}

void RootViewController::storeColours(const Value& settings) {
  // Nothing stored and nothing came (a first start without its server):
  // no colour is set, so the screens keep their own rather than black
  // titles on black buttons.
  if (settings.empty()) return;
  auto& store = ObjectStore::objectStore();
  for (const char* key : kColourKeys)
    store.setObject(Commons::colorWithHexString(platform::stringValue(settings, key)), key);
}

Value RootViewController::defaultTabs() {
  return Value::array({
      {{"ViewController", "HomeViewController"}, {"TabImage", "icon_home.png"}, {"TabLabel", "Home"}},
      {{"ViewController", "MenuViewController"},
       {"NavigationController", "YES"},
       {"TabImage", "icon_book.png"},
       {"TabLabel", "Menu"}},
      {{"ViewController", "CouponsViewController"},
       {"NavigationController", "YES"},
       {"TabImage", "icon_wallet.png"},
       {"TabLabel", "Coupons"}},
      {{"ViewController", "MessagesViewController"},
       {"NavigationController", "YES"},
       {"TabImage", "icon_mail.png"},
       {"TabLabel", "Messages"}},
      {{"ViewController", "LocationViewController"},
       {"NavigationController", "YES"},
       {"TabImage", "icon_blog.png"},
       {"TabLabel", "Location"}},
  });
}

void RootViewController::setDefaultTabs() { UserDefaults::standard().setObject(kTabs, defaultTabs()); }

// --- the interface build

void RootViewController::deriveColoursFromSettings(const Value& settings) {
  using platform::stringValue;
  std::string navigationBar = stringValue(settings, "NavigationBarColor");
  if (!navigationBar.empty()) tintColor = Commons::colorWithHexString(navigationBar);
  showAds = !stringValue(settings, "AdWhirlID").empty();
  // Rows alternate unless both texts are there and equal.
  if (!settings.is_object()) {
    // No business has loaded yet (a first start without its server): the
    // rows keep the plain white and black rather than the black an absent
    // colour reads as, under which a list's message was all that showed.
    takeRowColours(RowColours{});
    useAlternatingRowColours = false;
    useTextColours = false;
    return;
  }
  const Value* odd = platform::find(settings, "OddRowColor");
  const Value* even = platform::find(settings, "EvenRowColor");
  useAlternatingRowColours = !(odd && even && odd->is_string() && even->is_string() && *odd == *even);
  evenRowColour = Commons::colorWithHexString(stringValue(settings, "EvenRowColor"));
  oddRowColour = Commons::colorWithHexString(stringValue(settings, "OddRowColor"));
  evenRowTextColour = Commons::colorWithHexString(stringValue(settings, "EvenRowTextColor"));
  oddRowTextColour = Commons::colorWithHexString(stringValue(settings, "OddRowTextColor"));
  navigationTextColor = Commons::colorWithHexString(stringValue(settings, "NavigationTextColor"));
  useTextColours = platform::boolValue(settings, "UseTextColors");
  navigationTextShadowColor = Commons::colorWithHexString(stringValue(settings, "NavigationTextShadowColor"), 0.5)
                                  .value_or(platform::Color::black().withAlpha(0.5));
}

void RootViewController::premiumDesignInit() {
  auto shell = appDelegate();
  if (shell) shell->premiumDesignEnabled = true;
  const bool pad = platform::Device::isPad();
  auto home = ZAHomeViewController::create();
  Rect frame = pad ? Rect(0, 0, view()->bounds().width(), view()->bounds().height()) : Rect(0, 0, 320, 460);
  for (const Value& tab : UserDefaults::standard().objectForKey(kTabs)) {
    if (platform::stringValue(tab, "ViewController") != "HomeViewController") continue;
    home->tab_id = static_cast<int>(platform::intValue(tab, "tab_id"));
    break;
  }
  auto homeView = home->view();
  homeView->setFrame(frame);
  homeView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  homeViewController = home;
  homeNavigationController = std::make_shared<platform::NavigationController>(home);
  homeNavigationController->setNavigationBarHidden(true);
  homeNavigationController->view()->setFrame(frame);
  auto window = shell ? shell->window() : nullptr;
  if (window && platform::Device::systemVersionNumber() >= 6.0) {
    if (isViewLoaded()) view()->removeFromSuperview();
    window->setRootViewController(homeNavigationController);
  } else {
    view()->addSubview(homeNavigationController->view());
  }
  checkMailingListEnabled(home);
}

// --- orientation and teardown

bool RootViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Device::isPad()) return false;
  bool portrait = orientation == platform::InterfaceOrientation::Portrait ||
                  orientation == platform::InterfaceOrientation::PortraitUpsideDown;
  if (auto player = LittleMediaPlayer::sharedInstance(); portrait && player) {
    auto shell = appDelegate();
    player->placeForRotation(orientation, shell && shell->currentViewController,
                             isViewLoaded() ? view()->frame().height() : 0);
  }
  return portrait;
}

void RootViewController::viewDidUnload() {
  modelView.reset();
  customButtonImage.reset();
}

void RootViewController::tearDown() {
  if (loadTask_) platform::RunLoop::main().cancel(loadTask_);
  loadTask_ = 0;
  if (mailingListTask_) platform::RunLoop::main().cancel(mailingListTask_);
  mailingListTask_ = 0;
  configurationLoad.cancel();
  if (splashController_) {
    auto splash = std::move(splashController_);
    splash->dismissModalViewController(false);
  }
  if (modelView) modelView->removeFromSuperview();
  modelView.reset();
}

}  // namespace zv
