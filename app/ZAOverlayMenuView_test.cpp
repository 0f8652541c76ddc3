// The overlay tab menu's layouts by edge, idiom and More mode, its start-up
// sweep, and the tiles' look and taps.
#include "app/ZAOverlayMenuView.h"

#include <gtest/gtest.h>

#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// Tab i carries the id 100 + i, so a list of ten ends in "109"; the expected last tile ids in the
// tests below rest on this numbering.
Value tabList(int count) {
  Value tabs = Value::array();
  for (int i = 0; i < count; ++i)
    tabs.push_back({{"ViewController", "MessagesViewController"},
                    {"TabLabel", "Tab " + std::to_string(i)},
                    {"TabImage", "icon.png"},
                    {"tab_id", std::to_string(100 + i)}});
  return tabs;
}

// One row of the layout table. The strip's rectangle is in the parent's coordinates, the tiles'
// rectangles are in the scroll view's content, so a tile on the second page starts at x = 320.
struct Layout {
  std::string name;
  bool pad;
  int position;
  Value settings;
  int tabs;
  Rect strip;
  std::vector<Rect> someTiles;  // tiles 0, 1, ... as far as given
  // Counts the More tile too: seven tabs in More mode on the phone give four tabs and More, hence
  // 5.
  int tileCount;
  double contentWidth;
  int pages;  // of the page control; 0: none
  // The slot count published in the object store. It can exceed the number of tiles: three tabs in
  // More mode still publish 5.
  int visibleColumns;
  std::string lastTileId;
};

class OverlayMenuLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(OverlayMenuLayout, PlacesTheTilesOfTheTabList) {
  const Layout& c = GetParam();
  if (c.pad) platform::Device::setProfile(platform::DeviceProfile::tablet());
  // Settings and tabs have to be stored before the menu is built, since its constructor already
  // reads the rows from them.
  platform::UserDefaults::standard().setObject("settings", c.settings);
  platform::UserDefaults::standard().setObject("tabs", tabList(c.tabs));
  auto parent = std::make_shared<platform::View>(c.pad ? Rect(0, 0, 768, 1004) : Rect(0, 0, 320, 460));
  auto menu = std::make_shared<ZAOverlayMenuView>(std::weak_ptr<UICustomScrollButtonDelegate>(), c.position, false);
  menu->setParentView(parent);

  EXPECT_EQ(menu->superview(), parent);
  EXPECT_EQ(menu->frame(), c.strip);
  // An assertion that stops the test, because the lines below index the tiles and take the last
  // one; with too few tiles they would read past the end.
  ASSERT_EQ(static_cast<int>(menu->tiles().size()), c.tileCount);
  // Compares as many tiles as the row lists, so an empty list checks none; the index is printed to
  // tell which tile is off.
  for (std::size_t i = 0; i < c.someTiles.size(); ++i) EXPECT_EQ(menu->tiles()[i]->view()->frame(), c.someTiles[i]) << i;
  EXPECT_EQ(menu->contentView()->contentSize.width, c.contentWidth);
  // A strip that fits on one page has no page control, and the null pointer is counted as 0 pages.
  EXPECT_EQ(menu->pageControl() ? menu->pageControl()->numberOfPages() : 0, c.pages);
  EXPECT_EQ(ObjectStore::objectStore().get<int>(kNumberOfVisibleColumns), c.visibleColumns);
  EXPECT_EQ(menu->tiles().back()->tab_id, c.lastTileId);
}

// The numbers follow from the 320 by 460 parent. Two rows of 65 put the bottom strip at 460 - 130
// = 330, and ten tabs at eight a page need two pages, 640 wide. Three columns give 106.67,
// expected as 107, and six give 53.3, expected as 54. More mode on the phone has five slots of 64
// in one row, whatever rows and cols say. A side column divides the height instead: 460 / 4 = 115,
// and on the tablet 1004 / 8 = 125.5, with the strip at 768 - 80 = 688.
INSTANTIATE_TEST_SUITE_P(
    Edges, OverlayMenuLayout,
    ::testing::Values(
        Layout{"BottomTwoRowsFourColumnsTenTabs", false, ZAOverlayMenuView::Bottom,
               Value{{"rows", "2"}, {"cols", "4"}}, 10, Rect(0, 330, 320, 130),
               {Rect(0, 0, 80, 65), Rect(80, 0, 80, 65), Rect(160, 0, 80, 65), Rect(240, 0, 80, 65),
                Rect(0, 65, 80, 65), Rect(80, 65, 80, 65), Rect(160, 65, 80, 65), Rect(240, 65, 80, 65),
                Rect(320, 0, 80, 65), Rect(400, 0, 80, 65)},
               10, 640, 2, 10, "109"},
        Layout{"ThreeColumnsWidenByOnePoint", false, ZAOverlayMenuView::Bottom, Value{{"rows", "1"}, {"cols", "3"}},
               3, Rect(0, 395, 320, 65), {Rect(0, 0, 107, 65), Rect(107, 0, 107, 65), Rect(214, 0, 107, 65)}, 3, 320,
               0, 3, "102"},
        Layout{"SixColumns", false, ZAOverlayMenuView::Bottom, Value{{"rows", "1"}, {"cols", "6"}}, 6,
               Rect(0, 395, 320, 65), {Rect(0, 0, 54, 65), Rect(54, 0, 54, 65)}, 6, 320, 0, 6, "105"},
        Layout{"MoreModeEndsInAMoreTile", false, ZAOverlayMenuView::Bottom,
               Value{{"rows", "3"}, {"cols", "4"}, {"moreButtonNavigation", "YES"}}, 7, Rect(0, 395, 320, 65),
               {Rect(0, 0, 64, 65), Rect(64, 0, 64, 65), Rect(128, 0, 64, 65), Rect(192, 0, 64, 65),
                Rect(256, 0, 64, 65)},
               5, 320, 0, 5, "1"},
        Layout{"MoreModeWithExactlyTheSlotsHasNoMoreTile", false, ZAOverlayMenuView::Bottom,
               Value{{"moreButtonNavigation", "YES"}}, 5, Rect(0, 395, 320, 65), {}, 5, 320, 0, 5, "104"},
        Layout{"MoreModeWithFewerTabsPlacesOnlyThem", false, ZAOverlayMenuView::Bottom,
               Value{{"moreButtonNavigation", "YES"}}, 3, Rect(0, 395, 320, 65),
               {Rect(0, 0, 64, 65), Rect(64, 0, 64, 65), Rect(128, 0, 64, 65)}, 3, 320, 0, 5, "102"},
        Layout{"MissingRowsAndColumnsCountAsOneAndFour", false, ZAOverlayMenuView::Bottom,
               Value{{"rows", "0"}}, 5, Rect(0, 395, 320, 65),
               {Rect(0, 0, 80, 65), Rect(80, 0, 80, 65), Rect(160, 0, 80, 65), Rect(240, 0, 80, 65),
                Rect(320, 0, 80, 65)},
               5,
               640, 2, 5, "104"},
        Layout{"TopStripIsOneRowHigh", false, ZAOverlayMenuView::Top, Value{{"rows", "2"}, {"cols", "2"}}, 4,
               Rect(0, 0, 320, 65), {Rect(0, 0, 160, 65), Rect(160, 0, 160, 65), Rect(0, 65, 160, 65)}, 4, 320, 0,
               4, "103"},
        Layout{"LeftColumn", false, ZAOverlayMenuView::Left, Value{{"cols", "4"}}, 6, Rect(0, 0, 80, 460),
               {Rect(0, 0, 80, 115), Rect(0, 115, 80, 115), Rect(0, 230, 80, 115), Rect(0, 345, 80, 115),
                Rect(0, 460, 80, 115)},
               6, 80, 0, 6, "105"},
        Layout{"TabletMoreModeRightColumn", true, ZAOverlayMenuView::Right,
               Value{{"moreButtonNavigation", "YES"}}, 12, Rect(688, 0, 80, 1004),
               {Rect(0, 0, 80, 125.5), Rect(0, 125.5, 80, 125.5)}, 8, 80, 0, 8, "1"}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(OverlayMenu, TheMoreTileTakesTheLookOfTheTabBeforeItAndTheMoreIcon) {
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"moreButtonNavigation", "YES"},
                        {"moreButtonNavigationIcon", "http://cdn.example/icons/more%20dots.png?v=2"},
                        {"tab_icon", "http://cdn.example/tabs/"},
                        {"tab_showtext", "1"}});
  // Seven tabs exceed the five slots, so the fifth tile, index 4, is More and tab 3 is the one
  // before it.
  Value tabs = tabList(7);
  tabs[3]["custom_design"] = "YES";
  tabs[3]["tab_icon"] = "http://own.example/";
  tabs[3]["tab_showtext"] = "1";
  platform::UserDefaults::standard().setObject("tabs", tabs);
  auto parent = std::make_shared<platform::View>(Rect(0, 0, 320, 460));
  auto menu = std::make_shared<ZAOverlayMenuView>(std::weak_ptr<UICustomScrollButtonDelegate>(),
                                                  ZAOverlayMenuView::Bottom, false);
  menu->setParentView(parent);
  auto& more = *menu->tiles().at(4);
  EXPECT_EQ(more.tab_id, "1");
  EXPECT_EQ(more.lblTabTitle->text, "More");
  // Only the file name of the More icon setting survives: its folder gives way to tab 3's own, not
  // to the one in the settings, and its query is dropped. The space that is already escaped must
  // not be escaped twice.
  EXPECT_EQ(more.imgTabIcon->url, "http://own.example/more%20dots.png");
}

// Five tabs at two a page make three pages of 320, so the last page has index 2 and starts at x =
// 640.
TEST(OverlayMenu, TheSweepStartsOnTheLastPageAndReturnsToTheFirst) {
  platform::UserDefaults::standard().setObject("settings", Value{{"rows", "1"}, {"cols", "2"}});
  platform::UserDefaults::standard().setObject("tabs", tabList(5));
  auto parent = std::make_shared<platform::View>(Rect(0, 0, 320, 460));
  auto menu = std::make_shared<ZAOverlayMenuView>(std::weak_ptr<UICustomScrollButtonDelegate>(),
                                                  ZAOverlayMenuView::Bottom, false);
  menu->setParentView(parent);
  auto content = menu->contentView();
  EXPECT_EQ(content->frame().y(), 65);  // waiting below the edge
  menu->animateIcons();
  EXPECT_EQ(content->frame().y(), 0);
  EXPECT_EQ(content->contentOffset().x, 640);
  EXPECT_EQ(menu->pageControl()->currentPage(), 2);
  // As long as kSweepSeconds; the offset is back at 0 only once the main run loop has advanced
  // through the whole sweep.
  platform::RunLoop::main().advance(platform::Duration(2.0));
  EXPECT_EQ(content->contentOffset().x, 0);
  EXPECT_EQ(menu->pageControl()->currentPage(), 0);
}

TEST(OverlayMenu, FindsTheFirstMusicTab) {
  Value tabs = tabList(4);
  tabs[1]["ViewController"] = "MusicViewController";
  tabs[1]["tab_id"] = "77";
  tabs[3]["ViewController"] = "MusicViewController";
  platform::UserDefaults::standard().setObject("tabs", tabs);
  auto parent = std::make_shared<platform::View>(Rect(0, 0, 320, 460));
  ZAOverlayMenuView menu(std::weak_ptr<UICustomScrollButtonDelegate>(), ZAOverlayMenuView::Bottom, false);
  // Works without a parent view, because the search reads the stored tab list and not the tiles.
  // Tabs 1 and 3 both qualify; the earlier one wins, and its id "77" becomes a number.
  menu.findMusicControllerTabId();
  EXPECT_EQ(menu.musicControllerTabId, 77);
  platform::UserDefaults::standard().setObject("tabs", tabList(2));
  // A second search must overwrite the first result: with no music tab in the list the id goes
  // back to 0 instead of staying 77.
  menu.findMusicControllerTabId();
  EXPECT_EQ(menu.musicControllerTabId, 0);
}

// --- tiles

class Opener : public UICustomScrollButtonDelegate {
 public:
  // Keeps repeated ids as well, so a tap delivered twice shows up as an extra entry.
  void moveToController(const std::string& tabId) override { opened.push_back(tabId); }
  std::vector<std::string> opened;
};

TEST(ScrollTile, TintAlphaFollowsTheOpacityPercentage) {
  struct Case {
    std::string text;
    double alpha;
  };
  for (Case c : {Case{"50", 0.4}, Case{"30", 0.3}, Case{"100", 0.9}, Case{"0", 0}, Case{"", 0}, Case{"dark", 0},
                 Case{"10", 0.1}})
    EXPECT_NEAR(UICustomScrollButton::tintAlpha(c.text), c.alpha, 1e-9) << c.text;
}

TEST(ScrollTile, IconAddressesAreEscapedAsUtf8) {
  EXPECT_EQ(UICustomScrollButton::iconAddress("http://x.example/icons/", "my icon.png"),
            "http://x.example/icons/my%20icon.png");
  // The accented letter is two bytes in UTF-8, C3 and A9, and each is escaped on its own.
  EXPECT_EQ(UICustomScrollButton::iconAddress("http://x.example/icons/", "café.png"),
            "http://x.example/icons/caf%C3%A9.png");
}

TEST(ScrollTile, LooksComeFromTheSettingsOrFromACustomDesignTab) {
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"tab_src", "http://x.example/bg.png"}, {"tab_showtext", "1"}, {"tab_tint", "FF0000"},
                        {"tab_tint_opacity", "50"}, {"tab_text", "00FF00"}});
  Value tab{{"TabLabel", "News"}, {"TabImage", "n.png"}, {"tab_id", "41"}};
  auto tile = std::make_shared<UICustomScrollButton>();
  tile->placeElementsInOrder(Rect(0, 0, 80, 65), tab);
  EXPECT_FALSE(tile->imgTabBackground->hidden);
  EXPECT_EQ(tile->lblTabTitle->text, "News");
  // The title keeps 2 points free on either side, 80 - 4 = 76, and ends at 62.5 in the 65-point
  // tile.
  EXPECT_EQ(tile->lblTabTitle->frame(), Rect(2, 37.5, 76, 25));
  EXPECT_DOUBLE_EQ(tile->tintView->alpha, 0.4);
  EXPECT_EQ(tile->imgTabIcon->frame(), Rect(23, 5.5, 35, 35));

  // A custom design tab does not fall back to the settings: with no background or opacity of its
  // own, it gets neither, although the settings hold both.
  Value custom = tab;
  custom["custom_design"] = "YES";
  // Text is shown for "1", as in the settings above; "yes" does not count and leaves the title
  // empty.
  custom["tab_showtext"] = "yes";
  auto own = std::make_shared<UICustomScrollButton>();
  own->placeElementsInOrder(Rect(0, 0, 80, 65), custom);
  EXPECT_TRUE(own->imgTabBackground->hidden);
  EXPECT_TRUE(own->lblTabTitle->text.empty());
  EXPECT_EQ(own->tintView->alpha, 0);
}

TEST(ScrollTile, ATapAnywhereOpensItsTabOnce) {
  auto window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  platform::UserDefaults::standard().setObject("settings", Value{{"tab_showtext", "1"}, {"tab_tint_opacity", "60"}});
  auto opener = std::make_shared<Opener>();
  auto tile = std::make_shared<UICustomScrollButton>();
  tile->delegate = opener;
  tile->placeElementsInOrder(Rect(0, 100, 80, 65), Value{{"TabLabel", "Menu"}, {"tab_id", "12"}});
  window->addSubview(tile->view());
  platform::Driver driver(window);
  // Finds the tile by its title, which is there only because tab_showtext is "1".
  ASSERT_TRUE(driver.tap("Menu"));
  // In window coordinates: the tile starts at y = 100, so this is its point (5, 5), left of the
  // icon and above the title.
  ASSERT_TRUE(driver.tapAt({5, 105}));  // on the tint
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"12", "12"}));
}

}  // namespace
}  // namespace zv
