/*
 * Checks how the root controller turns tab descriptors into screens: class, title, colours,
 * navigation wrapper, tab icon, and the picture behind the More list. The fixture registers small
 * screens with TabScreenRegistry, stores a strings bundle and two download queues in the object
 * store, and creates the root. A test then puts settings in place with useSettings(), calls
 * viewControllerFromJSON() or loadBackgroundImageInQueue(), and inspects the result. Downloads and
 * decoded icons arrive through the main run loop, so a test has to wait for the workers and then
 * run that loop before it looks at an image.
 */
#include <gtest/gtest.h>

#include "app/RootViewController.h"
#include "app/ScreenListing.h"
#include "app/testing/AppTestServer.h"
#include "framework/content/AMCache.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ConnectionURL.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Size;
using platform::UserDefaults;
using platform::Value;
using platform::ViewController;
using Tab = TabScreenRegistry::Tab;

// Small tab screens standing in for the feature screens, one per kind of row.
class TabListScreen : public AMMasterViewController {
 public:
  ZV_CLASS_NAME(TabListScreen, AMMasterViewController)
  long long tab_id = 0;
  long long item_id = 0;
};

// Derives from TabListScreen so that the row-colour test can hold both kinds in one pointer type
// and pick the shop out with a cast.
class TabShopScreen : public TabListScreen {
 public:
  ZV_CLASS_NAME(TabShopScreen, TabListScreen)
  bool imageToLoad = false;
};

class TabDetailScreen : public AMDetailViewController {
 public:
  ZV_CLASS_NAME(TabDetailScreen, AMDetailViewController)
  long long tab_id = 0;
};

// Claims to be a HomeViewController without deriving from one. The cases below expect this screen
// to be wrapped in a navigation controller although its descriptor has no NavigationController
// key.
class TabHomeScreen : public ViewController {
 public:
  std::string className() const override { return "TabHomeScreen"; }
  bool isKindOf(const std::string& name) const override {
    return name == "TabHomeScreen" || name == "HomeViewController" || ViewController::isKindOf(name);
  }
  long long tab_id = 0;
};

class TabMailingScreen : public ViewController {
 public:
  ZV_CLASS_NAME(TabMailingScreen, ViewController)
  long long tab_id = 0;
};

// Registered without a row.
class TabPlainScreen : public ViewController {
 public:
  ZV_CLASS_NAME(TabPlainScreen, ViewController)
  long long tab_id = 0;
};

// Stands for a More list: it sits in the tab bar inside a navigation controller, and the screens
// it lists are reachable through listedViewControllers() alone. An arriving icon must look there
// too, or a listed tab would stay without one.
class TabMoreList : public ViewController, public ScreenListing {
 public:
  ZV_CLASS_NAME(TabMoreList, ViewController)
  std::vector<std::shared_ptr<ViewController>> listed;
  std::vector<std::shared_ptr<ViewController>> listedViewControllers() const override { return listed; }
};

// Draws a plain filled picture and returns it as PNG bytes. The tests use 60 by 40, which is not
// square, so an icon brought to 30 by 30 can be told from one left at its own size.
platform::Data pngOfSize(double width, double height) {
  platform::BitmapContext context(Size{width, height});
  context.fillRect(Rect(0, 0, width, height), platform::Color::rgba(0.2, 0.4, 0.6));
  return context.image()->pngData();
}

// The screen inside, when the factory wrapped it.
std::shared_ptr<ViewController> screenOf(const std::shared_ptr<ViewController>& built) {
  // The cast gives null both for an unwrapped screen and for a null argument, and the argument is
  // then returned as it came. A navigation controller must hold at least one screen, because
  // front() of an empty list is undefined.
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
  return navigation ? navigation->viewControllers().front() : built;
}

class RootViewControllerFactoryTest : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so the root already exists when the rows, the bundle
  // path and the queues are put in place. Rows and stored objects are shared by the whole process,
  // hence the fresh set for each test.
  void SetUp() override {
    TabScreenRegistry::add<TabListScreen>("TabListScreen", "AMMasterViewController",
                                          [](TabListScreen& s, const Tab& t) {
                                            s.tab_id = t.tab_id();
                                            s.item_id = t.item_id();
                                          });
    // Reads two flags from the root itself instead of the descriptor, so a test must set them on
    // the root before it builds the screen.
    TabScreenRegistry::add<TabShopScreen>("TabShopScreen", "TabListScreen", [](TabShopScreen& s, const Tab& t) {
      s.tab_id = t.tab_id();
      s.useAlternatingBackgroundColours = t.root.useAlternatingRowColours;
      s.imageToLoad = t.root.imageToLoad;
    });
    TabScreenRegistry::add<TabDetailScreen>("TabDetailScreen", "AMDetailViewController",
                                            [](TabDetailScreen& s, const Tab& t) { s.tab_id = t.tab_id(); });
    TabScreenRegistry::add<TabHomeScreen>("TabHomeScreen", "ViewController",
                                          [](TabHomeScreen& s, const Tab& t) { s.tab_id = t.tab_id(); });
    TabScreenRegistry::add<TabMailingScreen>("TabMailingScreen", "ViewController",
                                             [](TabMailingScreen& s, const Tab& t) {
                                               // Stores the screen's position, which is the second
                                               // argument of viewControllerFromJSON(), and not its
                                               // tab_id. The root's didDismissWithButtonIndex()
                                               // later reads this value as a tab index.
                                               UserDefaults::standard().setInteger(kMailingListTabID, t.count);
                                               s.tab_id = t.tab_id();
                                             });
    // No function is passed, so the screen can be built by name but nothing copies descriptor
    // values into it.
    TabScreenRegistry::add<TabPlainScreen>("TabPlainScreen", "ViewController");

    // The bundle translates one word. "Offers" becomes "Offres", while titles such as "Menu" or
    // "Deals" have no entry and are expected back unchanged.
    auto bundle = platform::AppFolders::tmp() / "test-fr.bundle";
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(platform::files::writeAtomically(bundle / "Localizable.strings", "\"Offers\" = \"Offres\";\n"));
    ObjectStore::objectStore().setObject(bundle.string(), kMyBundlePath);
    low->setMaxConcurrentOperationCount(2);
    ObjectStore::objectStore().setObject(low, ImageQueues::kLowPriorityQueue);
    ObjectStore::objectStore().setObject(high, ImageQueues::kHighPriorityQueue);
  }

  // Lets running downloads finish and report while the rows are still registered, and removes the
  // rows afterwards. The names must match those added in SetUp, or a row would remain for later
  // tests in the same process.
  void TearDown() override {
    settle();
    for (const char* name :
         {"TabListScreen", "TabShopScreen", "TabDetailScreen", "TabHomeScreen", "TabMailingScreen", "TabPlainScreen"})
      TabScreenRegistry::remove(name);
  }

  // Does two things that belong together: the settings go into the user defaults, and the root
  // derives its colours from the same value. The whole settings object is replaced, so keys of an
  // earlier case are gone. Flags that displayTabBar() derives, such as isPremiumDeisgn and
  // imageToLoad, are not touched and have to be set by the test.
  void useSettings(Value settings) {
    UserDefaults::standard().setObject(kSettings, settings);
    root->deriveColoursFromSettings(settings);
  }

  // Lets every picture download queued so far end and report.
  void settle() {
    // The queues are drained before the run loop, because finished downloads report on the main
    // loop; run the other way round, late reports would stay undelivered. The wait blocks, so a
    // reply that a test holds back must be released before this is called.
    high->waitUntilAllOperationsAreFinished();
    low->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }

  std::shared_ptr<RootViewController> root = RootViewController::create();
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
};

// Each row gives a descriptor and the screen expected from it. For example, an empty TabLabel with
// TabLabelText "Offers" falls back to the label text, which is then translated, so the title is
// "Offres". In the grid no wrapper is expected, even where the descriptor asks for one with "YES".
TEST_F(RootViewControllerFactoryTest, BuildsTheScreenADescriptorNames) {
  struct Case {
    const char* name;
    Value tab;
    bool grid = false;
    bool tablet = false;
    const char* screenClass = nullptr;  // nullptr: no screen
    const char* title = "";
    bool wrapped = false;
    // The interface name the screen should carry: its class name on a phone, with "-iPad" appended
    // in the tablet case.
    const char* layout = "";
  } cases[] = {
      // clang-format off
      {"navigation asked for", {{"ViewController", "TabListScreen"}, {"TabLabel", "Menu"}, {"NavigationController", "YES"}},
       false, false, "TabListScreen", "Menu", true, "TabListScreen"},
      {"no navigation asked for", {{"ViewController", "TabListScreen"}, {"TabLabel", "Menu"}, {"NavigationController", "NO"}},
       false, false, "TabListScreen", "Menu", false, "TabListScreen"},
      {"only YES asks", {{"ViewController", "TabListScreen"}, {"TabLabel", "Menu"}, {"NavigationController", "yes"}},
       false, false, "TabListScreen", "Menu", false, "TabListScreen"},
      {"home screen without asking", {{"ViewController", "TabHomeScreen"}, {"TabLabel", "Home"}},
       false, false, "TabHomeScreen", "Home", true, "TabHomeScreen"},
      {"home screen in the grid", {{"ViewController", "TabHomeScreen"}, {"TabLabel", "Home"}},
       true, false, "TabHomeScreen", "Home", false, "TabHomeScreen"},
      {"navigation asked for in the grid",
       {{"ViewController", "TabListScreen"}, {"TabLabel", "Menu"}, {"NavigationController", "YES"}},
       true, false, "TabListScreen", "Menu", false, "TabListScreen"},
      {"label translated", {{"ViewController", "TabDetailScreen"}, {"TabLabel", "Offers"}},
       false, false, "TabDetailScreen", "Offres", false, "TabDetailScreen"},
      {"empty label: the label text, translated",
       {{"ViewController", "TabDetailScreen"}, {"TabLabel", ""}, {"TabLabelText", "Offers"}},
       false, false, "TabDetailScreen", "Offres", false, "TabDetailScreen"},
      {"no label: the label text", {{"ViewController", "TabDetailScreen"}, {"TabLabelText", "Deals"}},
       false, false, "TabDetailScreen", "Deals", false, "TabDetailScreen"},
      {"tablet interface file", {{"ViewController", "TabDetailScreen"}, {"TabLabel", "Offers"}},
       false, true, "TabDetailScreen", "Offres", false, "TabDetailScreen-iPad"},
      {"class without a row", {{"ViewController", "TabPlainScreen"}, {"TabLabel", "Plain"}, {"tab_id", "9"}},
       false, false, "TabPlainScreen", "Plain", false, "TabPlainScreen"},
      {"unknown class", {{"ViewController", "NoSuchViewController"}, {"TabLabel", "Gone"}}},
      {"platform class that is no tab screen", {{"ViewController", "NavigationController"}}},
      {"no class", {{"TabLabel", "Nothing"}}},
      {"class name that is no UTF-8", {{"ViewController", "Tab\xffScreen"}}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is global and outlives a loop pass, so it is set for phones as well as tablets;
    // otherwise a tablet case would leak into the next one.
    platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    // Must come before the build, since the title label and the navigation bar are expected to
    // have these colours as soon as the screen is returned.
    useSettings(
        {{"NavigationBarColor", "1F4E79"}, {"NavigationTextColor", "FFEE00"}, {"NewNav", c.grid ? "yes" : "NO"}});
    // Set by hand because displayTabBar(), which derives it from NewNav, is not called here.
    root->isPremiumDeisgn = c.grid;

    auto built = root->viewControllerFromJSON(c.tab, 2);
    // A descriptor with no usable class must give null instead of an empty screen. The loop goes
    // on with the next case, as there is nothing more to inspect.
    if (!c.screenClass) {
      EXPECT_EQ(built, nullptr);
      continue;
    }
    // Fatal on purpose: the lines below dereference the result. A failure leaves the whole test,
    // so the remaining cases do not run.
    ASSERT_NE(built, nullptr);
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    EXPECT_EQ(navigation != nullptr, c.wrapped);
    auto screen = screenOf(built);
    EXPECT_EQ(screen->className(), c.screenClass);
    EXPECT_EQ(screen->layoutName, c.layout);
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_EQ(screen->tabBarItem()->title, c.title);
    auto titleLabel = std::dynamic_pointer_cast<platform::Label>(screen->navigationItem()->titleView);
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_EQ(titleLabel->text, c.title);
    EXPECT_EQ(titleLabel->textColor, Commons::colorWithHexString("FFEE00"));
    if (navigation) {
      EXPECT_EQ(navigation->navigationBar()->tintColor, Commons::colorWithHexString("1F4E79"));
      // Compares pointers, not contents. The tab bar shows the container's item, so an icon or
      // title set on the inner screen shows up only if both share one object.
      EXPECT_EQ(navigation->tabBarItem(), screen->tabBarItem());
    }
    if (auto plain = std::dynamic_pointer_cast<TabPlainScreen>(screen)) {
      // The descriptor says 9, but without a row that value is never copied and the field keeps
      // its initial 0.
      EXPECT_EQ(plain->tab_id, 0);
    }
  }
}

TEST_F(RootViewControllerFactoryTest, ListScreensTakeTheRootsRowColoursAndTheirOwnRows) {
  struct Case {
    const char* name;
    const char* screenClass;
    bool tablet;
    Value settings;
    // Follows from the two row colours: EEF3F8 against FFFFFF alternates, EEF3F8 twice does not.
    bool alternating;
    // An empty Rect means the table frame was left unset. The cases with an AdWhirlID expect a
    // definite frame, whose size depends on the device.
    Rect tableFrame;
  } cases[] = {
      {"list",
       "TabListScreen",
       false,
       {{"OddRowColor", "EEF3F8"},
        {"EvenRowColor", "FFFFFF"},
        {"OddRowTextColor", "1A1A1A"},
        {"EvenRowTextColor", "2B2B2B"},
        {"UseTextColors", "YES"}},
       true,
       Rect()},
      // The list base's row comes first, then its own sets the root's flag.
      {"shop list with equal row colours",
       "TabShopScreen",
       false,
       {{"OddRowColor", "EEF3F8"},
        {"EvenRowColor", "EEF3F8"},
        {"OddRowTextColor", "1A1A1A"},
        {"EvenRowTextColor", "2B2B2B"},
        {"UseTextColors", "YES"}},
       false,
       Rect()},
      {"list with ads on a phone",
       "TabListScreen",
       false,
       {{"OddRowColor", "EEF3F8"}, {"EvenRowColor", "FFFFFF"}, {"AdWhirlID", "ad-1"}},
       true,
       Rect(0, 0, 320, 317)},
      {"list with ads on a tablet",
       "TabListScreen",
       true,
       {{"OddRowColor", "EEF3F8"}, {"EvenRowColor", "FFFFFF"}, {"AdWhirlID", "ad-1"}},
       true,
       Rect(0, 0, 768, 845)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    useSettings(c.settings);
    // Normally derived in displayTabBar(); set here so that the shop screen's row has a true value
    // to pick up, against its default of false.
    root->imageToLoad = true;
    auto screen = std::dynamic_pointer_cast<TabListScreen>(root->viewControllerFromJSON(
        {{"ViewController", c.screenClass}, {"tab_id", "12"}, {"item_id", "5"}, {"cat_id", "3"}}));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tab_id, 12);
    EXPECT_EQ(screen->useAlternatingBackgroundColours, c.alternating);
    EXPECT_EQ(screen->oddRowColour, Commons::colorWithHexString(platform::stringValue(c.settings, "OddRowColor")));
    EXPECT_EQ(screen->evenRowColour, Commons::colorWithHexString(platform::stringValue(c.settings, "EvenRowColor")));
    EXPECT_EQ(screen->useTextColours, platform::boolValue(c.settings, "UseTextColors"));
    // Compared with the root's own fields because the ad cases name no text colours in their
    // settings; list and root must agree there as well.
    EXPECT_EQ(screen->oddRowTextColour, root->oddRowTextColour);
    EXPECT_EQ(screen->evenRowTextColour, root->evenRowTextColour);
    EXPECT_EQ(screen->masterTableFrame, c.tableFrame);
    if (auto shop = std::dynamic_pointer_cast<TabShopScreen>(screen)) {
      EXPECT_TRUE(shop->imageToLoad);
    } else {
      // Checked for the plain list, whose own row copies item_id from the descriptor; the string
      // "5" arrives as the number 5.
      EXPECT_EQ(screen->item_id, 5);
    }
  }
}

// The tab_id of 40 differs from the position of 4, so mixing up the two would show. The second
// build passes no position and must overwrite the stored 4 with 0.
TEST_F(RootViewControllerFactoryTest, MailingListTabIDIsTheScreensPosition) {
  Value tab = {{"ViewController", "TabMailingScreen"}, {"tab_id", "40"}};
  ASSERT_NE(root->viewControllerFromJSON(tab, 4), nullptr);
  EXPECT_EQ(UserDefaults::standard().integerForKey(kMailingListTabID), 4);
  ASSERT_NE(root->viewControllerFromJSON(tab), nullptr);
  EXPECT_EQ(UserDefaults::standard().integerForKey(kMailingListTabID), 0);
}

// The address is tab_icon followed directly by TabImage, then percent-encoded. The image name
// counts as part of the path: in "a.png?size=2#top" the question mark becomes %3F and the hash
// %23, while the equals sign stays. An accented e is encoded as its two UTF-8 bytes, %C3%A9.
// Schemes other than http and https, or no scheme, give no address at all.
TEST_F(RootViewControllerFactoryTest, IconAddressIsEncodedAndOnlyAWebAddress) {
  struct Case {
    const char* tabIcon;
    const char* tabImage;
    const char* address;  // "": none
  } cases[] = {
      {"http://icons.example.com/tab_icons/", "icon_mail.png", "http://icons.example.com/tab_icons/icon_mail.png"},
      {"https://icons.example.com/tab_icons/", "my icon.png", "https://icons.example.com/tab_icons/my%20icon.png"},
      {"http://icons.example.com/tab icons/", "a.png", "http://icons.example.com/tab%20icons/a.png"},
      {"http://icons.example.com/t/", "a.png?size=2#top", "http://icons.example.com/t/a.png%3Fsize=2%23top"},
      {"http://icons.example.com/t/", "caf\u00e9.png", "http://icons.example.com/t/caf%C3%A9.png"},
      {"file:///etc/", "passwd", ""},
      {"javascript:", "alert(1)", ""},
      {"", "icon_mail.png", ""},
      {"ftp://icons.example.com/", "a.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tabIcon) + c.tabImage);
    // No tab-bar icons: the address is only kept on the screen.
    useSettings({{"tab_icon", c.tabIcon}, {"moreButtonNavigation", "YES"}});
    auto screen = root->viewControllerFromJSON({{"ViewController", "TabPlainScreen"}, {"TabImage", c.tabImage}});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(connectionURL(*screen), c.address);
    EXPECT_EQ(screen->tabBarItem()->image, nullptr);
  }
  // Looked at once after all the cases: with moreButtonNavigation on, building a tab must not
  // queue a download.
  EXPECT_EQ(low->operationCount(), 0u);
}

TEST_F(RootViewControllerFactoryTest, ACachedIconIsDecodedOffTheMainLoopUnlessMoreButtonNavigation) {
  const std::string address = "http://127.0.0.1:1/tab_icons/icon_mail.png";
  // Stored under exactly the address that the settings and TabImage combine to, and before the
  // build, so the icon is found without a download.
  AMCache::writeDataToCache(address, pngOfSize(60, 40));
  Value tab = {{"ViewController", "TabPlainScreen"}, {"TabImage", "icon_mail.png"}, {"tab_id", "12"}};

  useSettings({{"tab_icon", "http://127.0.0.1:1/tab_icons/"}, {"moreButtonNavigation", "NO"}});
  auto screen = root->viewControllerFromJSON(tab);
  EXPECT_EQ(screen->tabBarItem()->image, nullptr) << "decoded on a worker, not while the tab is built";
  // Waits for the decoding workers first; the run loop after it delivers the picture to the
  // tab-bar item. Without both steps the image would still be null.
  zv::waitForImageDecoding();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_NE(screen->tabBarItem()->image, nullptr);
  EXPECT_EQ(screen->tabBarItem()->image->size(), (Size{30, 30}));
  // Empty because the icon came from the cache, so no address is left on the screen. With
  // moreButtonNavigation on, below, the same cached icon is ignored and the address is kept
  // instead.
  EXPECT_EQ(connectionURL(*screen), "");

  useSettings({{"tab_icon", "http://127.0.0.1:1/tab_icons/"}, {"moreButtonNavigation", "YES"}});
  screen = root->viewControllerFromJSON(tab);
  EXPECT_EQ(screen->tabBarItem()->image, nullptr);
  EXPECT_EQ(connectionURL(*screen), address);
  EXPECT_EQ(low->operationCount(), 0u);
}

// Five screens in different places of the tab bar wait for one icon, and a sixth for an icon that
// does not exist. The replies are matched to screens by tag, which is the tab id, both directly in
// the tab bar and inside a More list.
TEST_F(RootViewControllerFactoryTest, IconsArrivingLaterGoToTheTabBarScreenWithTheirTag) {
  zvtest::AppTestServer fixture;
  fixture.writeFixture("static/uploads/tab_icons/big.png", pngOfSize(60, 40));
  // Held until every tab has asked, so they all ask while the first read is under way.
  zvtest::ReplyGate iconHeld;
  // Runs on the server's side and blocks until the gate opens. Returning nullopt leaves the reply
  // to the server, which then sends the fixture's picture. The gate is captured by reference, so
  // held requests must have ended before the test leaves this scope; settle() sees to that.
  fixture.server().setHandler("/uploads/tab_icons/big.png",
                              [&iconHeld](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
                                iconHeld.waitUntilOpen();
                                return std::nullopt;
                              });
  useSettings({{"tab_icon", fixture.server().baseUrl() + "/uploads/tab_icons/"}, {"moreButtonNavigation", "NO"}});
  auto build = [&](const char* screenClass, int tabId, const char* image, bool navigation) {
    return root->viewControllerFromJSON({{"ViewController", screenClass},
                                         {"TabLabel", "Tab " + std::to_string(tabId)},
                                         {"tab_id", std::to_string(tabId)},
                                         {"TabImage", image},
                                         {"NavigationController", navigation ? "YES" : "NO"}});
  };
  auto listInNavigation = build("TabListScreen", 12, "big.png", true);
  auto detailInNavigation = build("TabDetailScreen", 13, "big.png", true);
  auto listOnItsOwn = build("TabListScreen", 14, "big.png", false);
  auto detailOnItsOwn = build("TabDetailScreen", 15, "big.png", false);
  // No fixture is written for this name, so its download brings no picture and the item must stay
  // without an image.
  auto missingIcon = build("TabDetailScreen", 16, "missing.png", true);
  auto listedInMore = build("TabDetailScreen", 17, "big.png", false);
  auto moreList = std::make_shared<TabMoreList>();
  moreList->listed = {listedInMore};
  // Only an interface file tags a list's view; this one stands in for it.
  listOnItsOwn->view()->tag = 14;
  // While the reply is held, the screen still carries the address it is waiting for.
  EXPECT_EQ(connectionURL(*screenOf(detailInNavigation)), fixture.server().baseUrl() + "/uploads/tab_icons/big.png");

  // The tab bar has to be in place before the gate opens, since arriving icons look for their
  // screens in it. The screen with tab id 17 is not among its controllers and can be reached only
  // through the More list.
  root->tabBarController = std::make_shared<platform::TabBarController>();
  root->tabBarController->setViewControllers({listInNavigation, detailInNavigation, listOnItsOwn, detailOnItsOwn,
                                              missingIcon, std::make_shared<platform::NavigationController>(moreList)});
  iconHeld.open();
  settle();
  // Five tabs ask for one icon: one read serves them all.
  EXPECT_EQ(fixture.count("/uploads/tab_icons/big.png"), 1u);

  for (const auto& navigation : {listInNavigation, detailInNavigation}) {
    auto item = navigation->tabBarItem();
    EXPECT_EQ(item, screenOf(navigation)->tabBarItem());
    ASSERT_NE(item->image, nullptr);
    EXPECT_EQ(item->image->size(), (Size{30, 30}));
    // The item's tag must equal the tab id the registry reads from the screen, here 12 and 13.
    EXPECT_EQ(item->tag, static_cast<int>(*TabScreenRegistry::tabIdOf(*screenOf(navigation))));
    EXPECT_EQ(item->title, screenOf(navigation)->title());
  }
  ASSERT_NE(listOnItsOwn->tabBarItem()->image, nullptr);
  // The list without a navigation controller is found by the tag of its view and gets the picture
  // at its own 60 by 40, where the other screens get 30 by 30.
  EXPECT_EQ(listOnItsOwn->tabBarItem()->image->size(), (Size{60, 40}));
  // A screen shown without a navigation controller gets its icon at once,
  // as it does from the cache on a second start.
  ASSERT_NE(detailOnItsOwn->tabBarItem()->image, nullptr);
  EXPECT_EQ(detailOnItsOwn->tabBarItem()->image->size(), (Size{30, 30}));
  EXPECT_EQ(missingIcon->tabBarItem()->image, nullptr);
  ASSERT_NE(listedInMore->tabBarItem()->image, nullptr);
  EXPECT_EQ(listedInMore->tabBarItem()->image->size(), (Size{30, 30}));
  EXPECT_EQ(listedInMore->tabBarItem()->tag, 17);

  // The arrived icon was cached: the next build has it at once.
  auto again = build("TabDetailScreen", 15, "big.png", false);
  zv::waitForImageDecoding();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_NE(again->tabBarItem()->image, nullptr);
  EXPECT_EQ(low->operationCount(), 0u);
}

// Loads the picture behind the More list, once with a file that exists and once with one that does
// not. The image view and the list's alpha of 0.7 are expected both times; only the picture itself
// may be absent.
TEST_F(RootViewControllerFactoryTest, MoreListBackgroundLiesBehindTheList) {
  struct Case {
    const char* file;
    bool picture;
  } cases[] = {{"offers_bg.png", true}, {"missing.png", false}};
  zvtest::AppTestServer fixture;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // AppID becomes part of the picture's path, so 101 here must match the path counted below.
    useSettings({{"AppID", "101"}});
    root->moreBackgroundImage = c.file;
    root->tabBarController = std::make_shared<platform::TabBarController>();
    std::vector<std::shared_ptr<ViewController>> screens;
    // Seven screens are more than the bar shows by itself, which gives its More controller a list
    // to put the picture behind.
    for (int i = 0; i < 7; ++i) screens.push_back(std::make_shared<ViewController>());
    root->tabBarController->setViewControllers(screens);

    root->loadBackgroundImageInQueue();
    settle();
    // The two cases use different file names, so the first case's request does not add to the
    // second's count.
    EXPECT_EQ(fixture.count(std::string("/uploads/images/101/xtra_imgs/") + c.file), 1u);
    auto list = root->tabBarController->moreNavigationController()->topViewController();
    auto table = std::dynamic_pointer_cast<platform::TableView>(list->view());
    ASSERT_NE(table, nullptr);
    auto background = std::dynamic_pointer_cast<platform::ImageView>(table->backgroundView());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->image != nullptr, c.picture);
    EXPECT_DOUBLE_EQ(list->view()->alpha, 0.7);
  }
}

}  // namespace
}  // namespace zv

