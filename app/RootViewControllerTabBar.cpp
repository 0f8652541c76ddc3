// The root controller's tab-bar layout: the tab bar with a screen per tab,
// the More lists of phone and tablet, the ad banner over the tab bar and
// the one-time mailing-list question.
#include <algorithm>
#include <cctype>
#include <optional>

#include "app/BundleImage.h"
#include "app/MoreTableViewControlleriPad.h"
#include "app/MoreTableViewDataSource.h"
#include "app/RootViewController.h"
#include "app/TabFreshness.h"
#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/shell/LaunchTasks.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace zv {

using platform::Rect;
using platform::UserDefaults;
using platform::Value;

namespace {

constexpr const char* kPromptedForMailingList = "promptedForMailingList";
constexpr const char* kMailingListClass = "MailingListViewController";
// Tablet tab bars show 6 tabs and More when there are more than 7.
constexpr int kTabletTabs = 6;
constexpr int kTabletMaxTabs = 7;

// The overlay menu's column count in the object store; 0 when none is kept.
long long numberOfVisibleColumns() {
  std::any value = ObjectStore::objectStore().objectForKey("numberOfVisibleColumns");
  if (const int* i = std::any_cast<int>(&value)) return *i;
  if (const long* l = std::any_cast<long>(&value)) return *l;
  if (const long long* ll = std::any_cast<long long>(&value)) return *ll;
  return 0;
}

}  // namespace

void RootViewController::displayTabBar() {
  // Queued now, run once the tabs (or the grid) below have been built.
  LaunchTasks::tabsShown();
  auto& defaults = UserDefaults::standard();
  Value settings = defaults.objectForKey(kSettings);
  deriveColoursFromSettings(settings);

  imageToLoad = false;
  moreBackgroundImage = platform::stringValue(settings, "moreTabBackgroundForiPhone");
  if (!moreBackgroundImage.empty()) imageToLoad = true;
  if (platform::Device::isPad()) {
    std::string pad = platform::stringValue(settings, "moreTabBackgroundForiPad");
    if (!pad.empty()) moreBackgroundImage = pad;
  }

  isPremiumDeisgn = platform::asciiLowercase(platform::stringValue(settings, "NewNav")) == "yes";
  if (isPremiumDeisgn) {
    // Removing the splash builds the grid.
    hideSplash();
    return;
  }
  // Read once: each read copies the whole list.
  Value tabs = defaults.objectForKey(kTabs);
  if (!tabs.is_array()) {
    setDefaultTabs();
    tabs = defaults.objectForKey(kTabs);
  }

  // The icons are small and the first tab's rows are what the user waits
  // for: its request goes out as its screen loads below, the icons' after it.
  heldTabIcons_ = std::make_unique<std::vector<std::pair<std::string, long long>>>();
  ScreenList screens;
  TabFreshness freshness;
  for (const Value& tab : tabs) {
    if (auto screen = viewControllerFromJSON(tab, static_cast<int>(screens.size()))) screens.push_back(screen);
    freshness.check(tab);
  }
  freshness.finish();

  if (tabBarController && tabBarController->isViewLoaded()) tabBarController->view()->removeFromSuperview();
  if (adView) adView->removeFromSuperview();
  adView.reset();
  moreList_.reset();
  moreDataSource_.reset();
  tabBarController = std::make_shared<platform::TabBarController>();
  tabBarController->setViewControllers(platform::Device::isPad() ? loadMoreTabsForClassicViewWithController(screens)
                                                                 : screens);
  hideSplash();

  // The window keeps the root below the status bar; the tab bar fills it.
  auto tabBarView = tabBarController->view();
  tabBarView->setFrame(view()->bounds());
  tabBarView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view()->addSubview(tabBarView);
  if (isAppeared()) {
    tabBarController->beginAppearanceTransition(true, false);
    tabBarController->endAppearanceTransition();
  }
  startHeldTabIcons();

  auto moreNavigation = tabBarController->moreNavigationController();
  if (tintColor) moreNavigation->setTintColor(*tintColor);
  // The bar's own More item, and its list, in the strings bundle's language, as a tablet's list is.
  moreNavigation->tabBarItem()->title = localizedString("More");
  if (!moreNavigation->viewControllers().empty())
    moreNavigation->viewControllers().front()->setTitle(localizedString("More"));

  if (!platform::Device::isPad() && !moreNavigation->viewControllers().empty()) {
    auto list = moreNavigation->viewControllers().front();
    if (auto table = std::dynamic_pointer_cast<platform::TableView>(list->view())) {
      auto footer = std::make_shared<platform::View>(Rect(0, 0, 320, 10));
      footer->backgroundColor = platform::Color::clear();
      table->setTableFooterView(footer);
      if (useAlternatingRowColours) table->backgroundColor = oddRowColour;
      moreDataSource_ = MoreTableViewDataSource::initWithDataSource(table->dataSource());
      moreDataSource_->useAlternatingBackgroundColours = useAlternatingRowColours;
      moreDataSource_->takeRowColours(*this);
      moreDataSource_->imageToLoad = imageToLoad;
      table->setDataSource(moreDataSource_);
      table->reloadData();
      if (imageToLoad) loadBackgroundImageInQueue();
    }
    Commons::setTitleTextColor(*list, navigationTextColor, navigationTextShadowColor);
  }

  if (showAds) {
    auto banner = platform::AdBannerView::create(weakAs<platform::AdBannerViewDelegate>());
    Rect own = banner->frame();
    banner->setFrame(own.offsetBy(0, platform::Device::isPad() ? 905 : 361));
    banner->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
    tabBarView->addSubview(banner);
    adView = banner;
  }

  moreNavigation->setDelegate(sharedAs<platform::NavigationControllerDelegate>());
  checkMailingListEnabled(sharedAs<platform::AlertViewDelegate>());
}

std::vector<std::shared_ptr<platform::ViewController>> RootViewController::visibleChildren() const {
  // Only the build puts the tab bar's view anywhere: on the root's.
  if (tabBarController && tabBarController->isViewLoaded() && tabBarController->view()->superviewPointer())
    return {tabBarController};
  return {};
}

RootViewController::ScreenList RootViewController::loadMoreTabsForClassicViewWithController(
    const ScreenList& screens) {
  if (static_cast<int>(screens.size()) <= kTabletMaxTabs) return screens;
  ScreenList shown(screens.begin(), screens.begin() + kTabletTabs);
  auto list = getMoreTableViewControllerTab(screens);
  auto navigation = std::make_shared<platform::NavigationController>(list);
  if (tintColor) navigation->setTintColor(*tintColor);
  // The tab bar shows the container's item: let it be the list's.
  navigation->setTabBarItem(list->tabBarItem());
  moreList_ = list;
  shown.push_back(navigation);
  return shown;
}

std::shared_ptr<MoreTableViewControlleriPad> RootViewController::getMoreTableViewControllerTab(
    const ScreenList& screens) {
  std::size_t first = 0;
  if (platform::Device::isPad()) {
    if (isPremiumDeisgn) {
      long long columns = numberOfVisibleColumns();
      first = columns >= 1 ? static_cast<std::size_t>(columns - 1) : 5;
    } else {
      first = kTabletTabs;
    }
  } else if (isPremiumDeisgn) {
    // Without a column count (the overlay menu stores it) no tab is known
    // to have a place of its own, so the list holds them all.
    long long columns = numberOfVisibleColumns();
    first = columns >= 1 ? static_cast<std::size_t>(columns - 1) : 0;
  } else {
    first = 4;
  }

  ScreenList listed;
  for (std::size_t i = first; i < screens.size(); ++i) {
    auto screen = screens[i];
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(screen)) {
      auto top = navigation->topViewController();
      if (!top) continue;
      // The list pushes the screen itself, so it leaves its own container.
      navigation->setViewControllers({});
      screen = top;
    }
    listed.push_back(screen);
  }

  auto list = MoreTableViewControlleriPad::create();
  list->setTitle(localizedString("More"));
  list->tabBarItem()->image = bundleTabIcon("moreicon.png");
  list->imageToLoad = imageToLoad;
  list->moreBackgroundImage = moreBackgroundImage;
  list->viewControllers = std::move(listed);
  if (useAlternatingRowColours) {
    list->useAlternatingBackgroundColours = true;
    list->view()->backgroundColor = oddRowColour;
    // The table fills the list: below its last row it shows the rows'
    // colour, as the phone's list does, not a white block.
    if (list->tblView) list->tblView->backgroundColor = oddRowColour;
  }
  list->takeRowColours(*this);
  Commons::setTitleTextColor(*list, navigationTextColor, navigationTextShadowColor);
  return list;
}

std::shared_ptr<platform::ViewController> RootViewController::moreListViewController(const ScreenList& screens) {
  return getMoreTableViewControllerTab(screens);
}

// --- the mailing-list question

namespace {

// The stored tab list's mailing-list tab: nullopt where the list names none
// (or names it with no id), 0 where no tab list is stored.
std::optional<long long> storedMailingListTab() {
  // Read in place: copying the tab list and the settings cost more than the question.
  return UserDefaults::standard().read(kTabs, [](const Value& tabs) -> std::optional<long long> {
    if (!tabs.is_array()) return 0;
    auto mailing = std::find_if(tabs.begin(), tabs.end(), [](const Value& tab) {
      return platform::stringValue(tab, "ViewController") == kMailingListClass;
    });
    if (mailing == tabs.end()) return std::nullopt;
    const long long id = platform::intValue(*mailing, "tab_id");
    if (id <= 0) return std::nullopt;
    return id;
  });
}

}  // namespace

std::vector<std::string> RootViewController::mailingListQuestion() {
  return {"Mailing List", "Would you like to join our mailing list?", "Yes", "No"};
}

bool RootViewController::mayAskForMailingList() {
  auto& defaults = UserDefaults::standard();
  if (defaults.boolForKey(kPromptedForMailingList)) return false;
  const std::optional<long long> tabId = storedMailingListTab();
  if (!tabId) return false;
  if (*tabId == 0) return true;  // a first start: its tab list and settings are still to come
  return defaults.read(kSettings, [](const Value& settings) {
    return !settings.is_object() || platform::intValue(settings, "MailingListPrompt") == 1;
  });
}

void RootViewController::checkMailingListEnabled(const std::shared_ptr<platform::AlertViewDelegate>& delegate) {
  auto& defaults = UserDefaults::standard();
  const std::optional<long long> tabId = storedMailingListTab();
  if (!tabId || *tabId <= 0) return;
  if (defaults.read(kSettings, [](const Value& settings) { return platform::intValue(settings, "MailingListPrompt"); }) != 1)
    return;
  if (defaults.boolForKey(kPromptedForMailingList)) return;

  // Asked at most once per installation, whatever the answer.
  defaults.setBool(kPromptedForMailingList, true);
  defaults.setNeedsSave();
  std::vector<std::string> texts = mailingListQuestion();
  for (auto& text : texts) text = localizedString(text);
  auto alert = std::make_shared<platform::AlertView>(texts[0], texts[1], delegate, texts[2],
                                                     std::vector<std::string>{texts[3]});
  alert->tag = static_cast<int>(*tabId);
  alert->show();
}

void RootViewController::didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  if (buttonIndex != alert.cancelButtonIndex || !tabBarController) return;
  auto& defaults = UserDefaults::standard();
  // The position comes from an earlier build and may name no tab of this one.
  if (defaults.objectForKey(kMailingListTabID).is_null()) return;
  long long index = defaults.integerForKey(kMailingListTabID);
  auto list = moreList_.lock();
  if (platform::Device::isPad() && list && index >= kTabletTabs) {
    int row = static_cast<int>(index - kTabletTabs);
    if (row >= static_cast<int>(list->viewControllers.size())) {
      platform::logWarning("MailingListTabID " + std::to_string(index) + " names no tab of this build; nothing opened");
      return;
    }
    tabBarController->setSelectedIndex(kTabletTabs);
    if (mailingListTask_) platform::RunLoop::main().cancel(mailingListTask_);
    std::weak_ptr<RootViewController> weakSelf = sharedAs<RootViewController>();
    std::weak_ptr<MoreTableViewControlleriPad> weakList = list;
    mailingListTask_ = platform::RunLoop::main().postAfter(platform::Duration(0.5), [weakSelf, weakList, row] {
      auto self = weakSelf.lock();
      if (!self) return;
      self->mailingListTask_ = 0;
      if (auto more = weakList.lock()) self->reloadMoreTableViewController(row, more);
    });
    return;
  }
  if (index < 0 || index >= static_cast<long long>(tabBarController->viewControllers().size())) {
    platform::logWarning("MailingListTabID " + std::to_string(index) + " names no tab of this build; nothing opened");
    return;
  }
  tabBarController->setSelectedIndex(static_cast<int>(index));
}

void RootViewController::reloadMoreTableViewController(int row,
                                                       const std::shared_ptr<MoreTableViewControlleriPad>& list) {
  if (!list || row < 0 || row >= static_cast<int>(list->viewControllers.size())) return;
  list->view();
  auto table = list->tblView;
  if (!table) return;
  platform::IndexPath path{0, row};
  table->selectRowAtIndexPath(path, true, platform::TableViewScrollPosition::None);
  list->didSelectRowAtIndexPath(*table, path);
}

// Only the list's own item loses its right-hand button: screens opened from
// the list keep theirs when they come back into view.
void RootViewController::willShowViewController(platform::NavigationController& navigation, platform::ViewController&,
                                                bool) {
  if (navigation.viewControllers().empty()) return;
  navigation.viewControllers().front()->navigationItem()->rightBarButtonItem = nullptr;
}

// --- the ad banner

std::string RootViewController::applicationKey(platform::AdBannerView&) {
  return platform::stringValue(UserDefaults::standard().objectForKey(kSettings), "AdWhirlID");
}

std::shared_ptr<platform::ViewController> RootViewController::viewControllerForPresentingModalView(
    platform::AdBannerView&) {
  return sharedAs<platform::ViewController>();
}

void RootViewController::bannerViewDidLoadAd(platform::AdBannerView& banner) {
  platform::Size ad = banner.adSize();
  double width = view()->bounds().width();
  std::weak_ptr<platform::View> weak = banner.sharedAs<platform::View>();
  // "AdResize": the banner takes the ad's size, centred, at its own height.
  platform::View::animate(0.7, [weak, ad, width] {
    auto view = weak.lock();
    if (!view) return;
    Rect f = view->frame();
    view->setFrame(Rect((width - ad.width) / 2, f.y(), ad.width, ad.height));
  });
}

void RootViewController::hideAdView() {
  if (adView) adView->hidden = true;
}

void RootViewController::showAdView() {
  if (adView) adView->hidden = false;
}

}  // namespace zv
