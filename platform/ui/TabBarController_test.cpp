/*
 * Drives the tab bar controller inside a window and checks which screens get slots, how the rest
 * open on the More navigation stack, what a delegate can refuse, and which appearance events reach
 * a screen. Tests act through Driver taps or direct calls, then compare slot titles, stack
 * contents or the log that recording controllers share. An exact log comparison holds only if the
 * log was emptied just before the action under test.
 */
#include "platform/ui/TabBarController.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/MoreListController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/RecordingController.h"

using namespace platform;
using platform::testing::Log;
using platform::testing::recording;

namespace {

// Fixture: screens titled Tab1 to TabN, zero-based in the vector, all writing to one log.
struct Tabs {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
  std::vector<std::shared_ptr<ViewController>> screens;

  explicit Tabs(int count, int maxVisible = 5) {
    // The limit goes in before the screens, so it already holds when they are handed over.
    tabs->maxVisibleTabs = maxVisible;
    for (int i = 1; i <= count; ++i) screens.push_back(recording("Tab" + std::to_string(i), log));
    tabs->setViewControllers(screens);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Showing the window makes Tab1 appear; dropping those events leaves a test only what it
    // causes itself.
    log->clear();
  }
  std::vector<std::string> slotTitles() const {
    std::vector<std::string> out;
    for (auto& item : tabs->tabBar()->items()) out.push_back(item->title);
    return out;
  }
};

}  // namespace

// More takes a slot of its own: with 7 screens and 5 slots, four keep their place and three are
// listed. A count equal to the limit, as in 5/5, makes no More at all.
TEST(TabBarController, ScreensBeyondTheVisibleSlotsGoUnderMore) {
  struct Case {
    int count, maxVisible;
    std::vector<std::string> slots;
    std::size_t moreRows;
  };
  const Case cases[] = {
      {5, 5, {"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"}, 0},
      {7, 5, {"Tab1", "Tab2", "Tab3", "Tab4", "More"}, 3},
      {7, 7, {"Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"}, 0},
      {8, 7, {"Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "More"}, 2},
  };
  for (auto& c : cases) {
    Tabs t(c.count, c.maxVisible);
    EXPECT_EQ(t.slotTitles(), c.slots) << c.count << "/" << c.maxVisible;
    EXPECT_EQ(t.tabs->moreViewControllers().size(), c.moreRows);
  }
}

TEST(TabBarController, TheMoreListOpensTheRestOnItsNavigationStack) {
  Tabs t(7);
  Driver driver;
  ASSERT_TRUE(driver.tap("More"));
  // While the list shows, no screen of the set is selected, so the navigation controller stands in
  // and the index is kNotFound.
  EXPECT_EQ(t.tabs->selectedViewController(), t.tabs->moreNavigationController());
  EXPECT_EQ(t.tabs->selectedIndex(), TabBarController::kNotFound);
  // The list names the screens that did not fit.
  for (auto name : {"Tab5", "Tab6", "Tab7"}) EXPECT_NE(driver.findText(name), nullptr) << name;
  EXPECT_EQ(driver.findText("Tab4") != nullptr, true);  // still on the bar
  t.log->clear();
  ASSERT_TRUE(driver.tap("Tab6"));
  // Tab6 is screens[5], and selectedIndex counts all screens rather than slots, so it gives 5
  // although the bar has only slots 0 to 4.
  EXPECT_EQ(t.tabs->moreNavigationController()->topViewController(), t.screens[5]);
  EXPECT_EQ(t.tabs->selectedIndex(), 5);
  // The list being covered does not write to this log, so no disappearing events come before
  // Tab6's.
  EXPECT_EQ(*t.log, (Log{"Tab6.viewDidLoad", "Tab6.viewWillAppear", "Tab6.viewDidAppear"}));
  // Back to the list, then another tab.
  ASSERT_TRUE(driver.goBack());
  // The one left is the list itself, the root of the stack.
  EXPECT_EQ(t.tabs->moreNavigationController()->viewControllers().size(), 1u);
  ASSERT_TRUE(driver.tap("Tab2"));
  EXPECT_EQ(t.tabs->selectedIndex(), 1);
  // Being pushed and popped under More must not cost the screen its link to the tab bar
  // controller.
  EXPECT_EQ(t.screens[5]->tabBarController(), t.tabs);
}

// On a device set to French the More slot, its list and the list's Edit are
// in French (Plus, Modifier), and the Edit does what it did.
TEST(TabBarController, OnAFrenchDeviceTheMoreListIsInFrench) {
  // Set before the fixture is built: a TabBarItem for a system entry looks its title up once, in
  // its constructor.
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr"}));
  Tabs t(7);
  Driver driver;
  EXPECT_EQ(t.slotTitles().back(), "Plus");
  ASSERT_TRUE(driver.tap("Plus"));
  auto more = t.tabs->moreNavigationController();
  EXPECT_EQ(more->topViewController()->title(), "Plus");
  auto list = std::dynamic_pointer_cast<TableView>(more->topViewController()->view());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.tap("Modifier"));
  EXPECT_TRUE(list->isEditing());
  EXPECT_EQ(driver.findText("More"), nullptr);
  EXPECT_EQ(driver.findText("Edit"), nullptr);
}

TEST(TabBarController, SelectingAnIndexUnderMoreOpensItThere) {
  Tabs t(7);
  t.tabs->setSelectedIndex(6);
  EXPECT_EQ(t.tabs->selectedViewController(), t.tabs->moreNavigationController());
  EXPECT_EQ(t.tabs->moreNavigationController()->topViewController(), t.screens[6]);
  // Two different counts: 6 is the place among the seven screens, while the bar below reports slot
  // 4.
  EXPECT_EQ(t.tabs->selectedIndex(), 6);
  EXPECT_EQ(t.tabs->tabBar()->selectedIndex, 4);  // the More slot
}

TEST(TabBarController, ANavigationControllerUnderMoreLendsItsStack) {
  auto log = std::make_shared<Log>();
  std::vector<std::shared_ptr<ViewController>> screens;
  for (int i = 1; i <= 5; ++i) screens.push_back(recording("Tab" + std::to_string(i), log));
  // Sixth screen with five slots, so it lands under More, listed after Tab5.
  auto inner = std::make_shared<NavigationController>(recording("Inner", log));
  inner->setTitle("Nested");
  screens.push_back(inner);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers(screens);
  auto window = std::make_shared<Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();

  tabs->setSelectedIndex(5);
  auto more = tabs->moreNavigationController();
  // The list and Inner: the nested controller's root goes straight onto the More stack, and the
  // nested controller itself is not pushed.
  ASSERT_EQ(more->viewControllers().size(), 2u);
  EXPECT_EQ(more->topViewController()->title(), "Inner");
  more->pushViewController(recording("Deeper", log), false);
  // Leaving for another tab keeps the More stack as it is: list, Inner, Deeper.
  tabs->setSelectedIndex(0);
  tabs->userSelectSlot(4);  // More again: where the user left it
  EXPECT_EQ(more->viewControllers().size(), 3u);
  tabs->userSelectSlot(4);  // and once more: back to the list, the stack goes home
  EXPECT_EQ(more->viewControllers().size(), 1u);
  // Only Inner returns to its own controller; Deeper, pushed while under More, does not follow it.
  ASSERT_EQ(inner->viewControllers().size(), 1u);
  EXPECT_EQ(inner->topViewController()->title(), "Inner");
  EXPECT_EQ(inner->topViewController()->navigationController(), inner);
}

TEST(TabBarController, DelegateMayRefuseATab) {
  struct Gate : TabBarControllerDelegate {
    std::vector<std::string> selected;
    bool shouldSelectViewController(TabBarController&, ViewController& c) override { return c.title() != "Tab3"; }
    void didSelectViewController(TabBarController&, ViewController& c) override { selected.push_back(c.title()); }
  };
  Tabs t(4);
  auto gate = std::make_shared<Gate>();
  t.tabs->setDelegate(gate);
  Driver driver;
  // The tap reports true because it hit the slot; the refusal shows only in the unchanged index
  // and in the missing didSelect entry.
  EXPECT_TRUE(driver.tap("Tab3"));
  EXPECT_EQ(t.tabs->selectedIndex(), 0);
  EXPECT_TRUE(driver.tap("Tab2"));
  EXPECT_EQ(t.tabs->selectedIndex(), 1);
  EXPECT_EQ(gate->selected, (std::vector<std::string>{"Tab2"}));
  // Nothing from Tab3 is logged: a refused screen does not even load its view. For Tab2 both
  // "will" events come before both "did" events.
  EXPECT_EQ(*t.log, (Log{"Tab2.viewDidLoad", "Tab1.viewWillDisappear", "Tab2.viewWillAppear", "Tab1.viewDidDisappear",
                         "Tab2.viewDidAppear"}));
}

TEST(TabBarController, PushedScreenMayHideTheTabBar) {
  auto log = std::make_shared<Log>();
  auto nav = std::make_shared<NavigationController>(recording("Root", log));
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav, recording("Other", log)});
  auto window = std::make_shared<Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  // The visible bar takes 49 from the height of 460, leaving 411; once it hides, the screen gets
  // the full 460.
  EXPECT_EQ(nav->view()->frame().height(), 460 - 49);
  auto detail = recording("Detail", log);
  detail->hidesBottomBarWhenPushed = true;
  nav->pushViewController(detail, false);
  window->layoutIfNeeded();
  EXPECT_TRUE(tabs->tabBar()->hidden);
  EXPECT_EQ(nav->view()->frame().height(), 460);
  // A page opened from the screen without the bar keeps it hidden; back at the root it returns.
  nav->pushViewController(recording("Page", log), false);
  window->layoutIfNeeded();
  EXPECT_TRUE(tabs->tabBar()->hidden);
  // Removes Page and Detail in one step, and with them the reason to hide the bar.
  nav->popToRootViewController(false);
  window->layoutIfNeeded();
  EXPECT_FALSE(tabs->tabBar()->hidden);
  EXPECT_EQ(nav->view()->frame().height(), 460 - 49);
}

namespace {

// The tab bar as an application's root screen holds it: its view on the
// root's, hearing the root's appearance.
class HoldingRoot : public ViewController {
 public:
  std::shared_ptr<TabBarController> tabs;
  std::vector<std::shared_ptr<ViewController>> visibleChildren() const override { return {tabs}; }
};

}  // namespace

TEST(TabBarController, AScreenUnderMoreHearsEachReturnAfterModalsAndPops) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "tab bar inside a root screen" : "tab bar as the window's root");
    Tabs t(7);
    // The controller that presents the sheet further down: the tab bar controller itself, or the
    // holder around it.
    std::shared_ptr<ViewController> root = t.tabs;
    if (held) {
      auto holder = std::make_shared<HoldingRoot>();
      holder->tabs = t.tabs;
      t.tabs->view()->setFrame(holder->view()->bounds());
      holder->view()->addSubview(t.tabs->view());
      t.window->setRootViewController(holder);
      root = holder;
    }
    Driver driver;
    ASSERT_TRUE(driver.tap("More"));
    ASSERT_TRUE(driver.tap("Tab6"));
    auto screen = t.screens[5];
    ASSERT_TRUE(screen->isAppeared());
    t.log->clear();
    // Returns the events since the last call and empties the log, so each comparison covers a
    // single step.
    auto take = [&] {
      Log out = *t.log;
      t.log->clear();
      return out;
    };

    // A modal from the screen, twice: each showing and each return is heard once.
    for (std::string name : {"Scan1", "Scan2"}) {
      // A new controller each round, so viewDidLoad is expected both times.
      auto modal = recording(name, t.log);
      screen->presentModalViewController(modal, true);
      // Read right after the call, so an animated showing must also have delivered its "did"
      // events by then.
      EXPECT_EQ(take(), (Log{name + ".viewDidLoad", "Tab6.viewWillDisappear", name + ".viewWillAppear",
                             "Tab6.viewDidDisappear", name + ".viewDidAppear"}));
      // Dismissed through the modal itself; the sheet below is dismissed through its presenter.
      modal->dismissModalViewController(false);
      EXPECT_EQ(take(), (Log{name + ".viewWillDisappear", "Tab6.viewWillAppear", name + ".viewDidDisappear",
                             "Tab6.viewDidAppear"}));
      EXPECT_TRUE(screen->isAppeared());
    }

    // A page pushed on the More stack and popped by the back button.
    screen->navigationController()->pushViewController(recording("Page", t.log), true);
    EXPECT_EQ(take(), (Log{"Page.viewDidLoad", "Tab6.viewWillDisappear", "Page.viewWillAppear",
                           "Tab6.viewDidDisappear", "Page.viewDidAppear"}));
    ASSERT_TRUE(driver.goBack());
    EXPECT_EQ(take(), (Log{"Page.viewWillDisappear", "Tab6.viewWillAppear", "Page.viewDidDisappear",
                           "Tab6.viewDidAppear"}));

    // A modal from the root screen covers the screen as well.
    auto sheet = recording("Sheet", t.log);
    root->presentModalViewController(sheet, false);
    // The event has to travel from the root through the More stack to Tab6, with one more level
    // when the holder is the root.
    EXPECT_EQ(take(), (Log{"Sheet.viewDidLoad", "Tab6.viewWillDisappear", "Sheet.viewWillAppear",
                           "Tab6.viewDidDisappear", "Sheet.viewDidAppear"}));
    root->dismissModalViewController(false);
    EXPECT_EQ(take(), (Log{"Sheet.viewWillDisappear", "Tab6.viewWillAppear", "Sheet.viewDidDisappear",
                           "Tab6.viewDidAppear"}));
    EXPECT_NE(driver.findText("Tab6"), nullptr);  // its bar shows again
  }
}
