// The root controller's screen factory: tab descriptors into screens, and
// the pictures that arrive for them later (tab icons, the phone More list's
// background).
#include <optional>

#include "app/BundleImage.h"
#include "app/RootViewController.h"
#include "app/ScreenListing.h"
#include "framework/content/AMCache.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/settings/BuildSettings.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ConnectionURL.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/ClassCheck.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

namespace {

// A file name (or folder) the server supplies, made safe to append to an
// address: illegal bytes escaped, and "?" and "#" too, which would
// otherwise end the path.
std::string encodePathPart(const std::string& text) {
  std::string out;
  for (char c : platform::encodeIllegalCharacters(text)) {
    if (c == '?')
      out += "%3F";
    else if (c == '#')
      out += "%23";
    else
      out += c;
  }
  return out;
}

bool isWebAddress(const std::string& address) {
  auto url = platform::Url::parse(address);
  return url && (url->scheme == "http" || url->scheme == "https");
}

// The settings' tab_icon directly followed by the tab's TabImage; nothing
// unless that makes an http(s) address.
std::optional<std::string> tabIconAddress(const Value& settings, const Value& tab) {
  std::string address = platform::encodeIllegalCharacters(stringValue(settings, "tab_icon")) +
                        encodePathPart(stringValue(tab, "TabImage"));
  if (!isWebAddress(address)) return std::nullopt;
  return address;
}

}  // namespace

std::shared_ptr<platform::ViewController> RootViewController::viewControllerFromJSON(const Value& tab, int count) {
  std::string className = stringValue(tab, "ViewController");
  auto screen = TabScreenRegistry::create(className);
  if (!screen) {
    // Quoted and escaped: the name is the server's text.
    std::string quoted = Value(className).dump(-1, ' ', false, Value::error_handler_t::replace);
    platform::logWarning("No screen class " + quoted + "; its tab is skipped");
    return nullptr;
  }
  screen->layoutName = platform::Device::isPad() ? className + "-iPad" : className;

  std::string title = localizedString(stringValue(tab, "TabLabel"));
  if (title.empty()) title = localizedString(stringValue(tab, "TabLabelText"));
  screen->setTitle(title);

  // Read in place: a copy of the settings for every tab was a good part of building the tab bar.
  struct Icon {
    std::optional<std::string> address;
    bool fromNavigation = false;
  };
  const Icon icon = platform::UserDefaults::standard().read(kSettings, [&tab](const Value& settings) {
    return Icon{tabIconAddress(settings, tab), stringValue(settings, "moreButtonNavigation") == "YES"};
  });
  if (const auto& address = icon.address) {
    if (icon.fromNavigation) {
      setConnectionURL(*screen, *address);
    } else if (AMCache::cachedDataExists(*address)) {
      // Decoded on a worker; bytes that make no picture are fetched again.
      std::weak_ptr<platform::ViewController> weakScreen = screen;
      auto weakSelf = weakAs<RootViewController>();
      decodeCachedImage(*address, [weakScreen, weakSelf, address = *address,
                                   tabId = platform::intValue(tab, "tab_id")](std::shared_ptr<platform::Image> icon) {
        auto shown = weakScreen.lock();
        if (!shown) return;
        if (icon) {
          shown->tabBarItem()->image = Commons::scaleImageForDevice(icon);
          return;
        }
        auto self = weakSelf.lock();
        if (!self) return;
        setConnectionURL(*shown, address);
        self->loadTabIcon(address, tabId);
      });
    } else {
      setConnectionURL(*screen, *address);
      loadTabIcon(*address, platform::intValue(tab, "tab_id"));
    }
  } else if (auto bundled = bundleTabIcon(stringValue(tab, "TabImage"))) {
    // No address to load it from (a first start whose settings never came):
    // the built-in tabs' icons are the app's own pictures.
    screen->tabBarItem()->image = bundled;
  }

  TabScreenRegistry::applyRows(*screen, {tab, count, *this});
  Commons::setTitleTextColor(*screen, navigationTextColor, navigationTextShadowColor);

  bool wrap =
      !isPremiumDeisgn && (stringValue(tab, "NavigationController") == "YES" || screen->isKindOf("HomeViewController"));
  if (!wrap) return screen;
  auto navigation = std::make_shared<platform::NavigationController>(screen);
  if (tintColor) navigation->setTintColor(*tintColor);
  // The tab bar shows the navigation controller's item: let it be the screen's.
  navigation->setTabBarItem(screen->tabBarItem());
  return navigation;
}

void RootViewController::loadTabIcon(const std::string& address, long long tabId) {
  if (heldTabIcons_) {
    heldTabIcons_->emplace_back(address, tabId);
    return;
  }
  for (auto& download : tabIcons_)
    if (download.address == address) {
      download.tabIds.push_back(static_cast<int>(tabId));
      return;
    }
  auto icon = std::make_shared<AsyncImageView>(Rect(), false);
  icon->delegate = weakAs<AsyncImageViewDelegate>();
  tabIcons_.push_back({icon, address, {static_cast<int>(tabId)}});
  icon->loadImageFromURL(address);
}

void RootViewController::startHeldTabIcons() {
  auto held = std::move(heldTabIcons_);
  if (held)
    for (const auto& [address, tabId] : *held) loadTabIcon(address, tabId);
}

void RootViewController::finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size) {
  auto icon = view.myImageView ? view.myImageView->image : nullptr;
  std::vector<int> tabIds;
  // The download still holds the view while it reports.
  std::erase_if(tabIcons_, [&](TabIconDownload& download) {
    if (download.view.get() != &view) return false;
    tabIds = std::move(download.tabIds);
    return true;
  });
  if (icon)
    for (int tabId : tabIds) assignTabIcon(icon, tabId);
}

void RootViewController::refreshIconTargets(const std::vector<std::shared_ptr<platform::ViewController>>& controllers) {
  // What the targets were read from: each tab's screen, the first screen of
  // its navigation controller and the screens of a listing.
  std::vector<const void*> shown;
  std::vector<ScreenListing*> listings(controllers.size(), nullptr);
  std::vector<std::shared_ptr<platform::ViewController>> firsts(controllers.size());
  for (std::size_t i = 0; i < controllers.size(); ++i) {
    shown.push_back(controllers[i].get());
    if (!controllers[i]) continue;
    if (platform::isInstanceOf<AMMasterViewController>(*controllers[i]) ||
        !platform::isInstanceOf<platform::NavigationController>(*controllers[i]))
      continue;
    const auto& stack = static_cast<const platform::NavigationController&>(*controllers[i]).viewControllers();
    if (stack.empty()) continue;
    firsts[i] = stack.front();
    shown.push_back(firsts[i].get());
    if (firsts[i] && (listings[i] = platform::instanceAs<ScreenListing>(*firsts[i])))
      for (const auto& listed : listings[i]->listedViewControllers()) shown.push_back(listed.get());
  }
  if (shown == iconTargetsOf_) return;
  iconTargetsOf_ = std::move(shown);
  iconTargets_.clear();
  iconLists_.clear();
  for (std::size_t i = 0; i < controllers.size(); ++i) {
    if (controllers[i] && platform::isInstanceOf<AMMasterViewController>(*controllers[i])) {
      iconLists_.push_back(i);
      continue;
    }
    if (!firsts[i]) {
      // A screen shown without a navigation controller (a web page, the
      // voice tab) takes its own icon.
      if (controllers[i] && !platform::isInstanceOf<platform::NavigationController>(*controllers[i]))
        if (auto id = TabScreenRegistry::tabIdOf(*controllers[i])) iconTargets_.try_emplace(*id, IconTarget{i, false});
      continue;
    }
    if (listings[i]) {
      const auto& listed = listings[i]->listedViewControllers();
      for (std::size_t n = 0; n < listed.size(); ++n)
        if (auto id = TabScreenRegistry::tabIdOf(*listed[n])) iconTargets_.try_emplace(*id, IconTarget{i, true, n});
      continue;
    }
    if (auto id = TabScreenRegistry::tabIdOf(*firsts[i])) iconTargets_.try_emplace(*id, IconTarget{i, false});
  }
}

void RootViewController::assignTabIcon(const std::shared_ptr<platform::Image>& icon, int tag) {
  if (!tabBarController) return;
  const auto controllers = tabBarController->viewControllers();
  refreshIconTargets(controllers);
  auto found = iconTargets_.find(tag);
  const std::size_t before = found == iconTargets_.end() ? controllers.size() : found->second.index;
  // A list before the screen with the id, whose view has the tag, takes it first.
  for (std::size_t i : iconLists_) {
    if (i >= before) break;
    if (controllers[i]->view()->tag != tag) continue;
    controllers[i]->tabBarItem()->image = icon;
    return;
  }
  if (found == iconTargets_.end()) return;
  const auto& target = controllers[found->second.index];
  if (!platform::isInstanceOf<platform::NavigationController>(*target)) {
    auto item = target->tabBarItem();
    item->image = Commons::scaleImageForDevice(icon);
    item->tag = tag;
    return;
  }
  auto navigation = std::static_pointer_cast<platform::NavigationController>(target);
  auto first = navigation->viewControllers().front();
  if (found->second.listed) {
    auto listed = dynamic_cast<ScreenListing&>(*first).listedViewControllers().at(found->second.listedIndex);
    listed->setTabBarItem(
        std::make_shared<platform::TabBarItem>("", Commons::scaleImage(icon, platform::Size{30, 30}), tag));
    return;
  }
  // Changed in place: the tab bar keeps the item it was given.
  auto item = first->tabBarItem();
  item->title = first->title();
  item->image = Commons::scaleImageForDevice(icon);
  item->tag = tag;
  navigation->setTabBarItem(item);
}

std::string RootViewController::moreBackgroundAddress(const std::string& fileName) {
  const std::string appId = platform::UserDefaults::standard().read(
      kSettings, [](const Value& settings) { return stringValue(settings, "AppID"); });
  return BuildSettings::current().url("/uploads/images/") + encodePathPart(appId) +
         "/xtra_imgs/" + encodePathPart(fileName);
}

void RootViewController::loadBackgroundImageInQueue() {
  Commons::downloadImageWithLowPriorityURL(moreBackgroundAddress(moreBackgroundImage), sharedAs<RootViewController>());
}

void RootViewController::imageLoaded(const AMRemoteImageResult& result) {
  if (!tabBarController) return;
  auto list = tabBarController->moreNavigationController()->topViewController();
  auto table = list ? std::dynamic_pointer_cast<platform::TableView>(list->view()) : nullptr;
  if (!table) return;
  auto background =
      std::make_shared<platform::ImageView>(result.image);
  background->setFrame(platform::Device::isPad() ? Rect(0, 0, 768, 931) : Rect(0, 0, 320, 367));
  background->alpha = 1;
  table->setBackgroundView(background);
  list->view()->alpha = 0.7;
}

}  // namespace zv
