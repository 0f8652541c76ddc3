/*
 * Checks stack changes, bar layout, memory warnings, delegate calls and modal screens by comparing
 * recorded lifecycle calls, visible text and view frames. Shown puts a navigation controller in a
 * visible window, and the recording controllers write to its shared log. take() empties that log,
 * so each comparison covers only the calls since the one before. What the bar shows is looked up
 * by text through Driver.
 */
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/RecordingController.h"

using namespace platform;
using platform::testing::Log;
using platform::testing::recording;

namespace {

// The root appears during construction, so the log already holds its load and appearance calls; a
// test that starts with a later change calls take() first to drop them.
struct Shown {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<NavigationController> nav;

  explicit Shown(const std::string& rootName) {
    nav = std::make_shared<NavigationController>(recording(rootName, log));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Clears the Log in place instead of replacing it, because the recording controllers share this
  // same object.
  Log take() {
    Log out = *log;
    log->clear();
    return out;
  }
};

}  // namespace

TEST(NavigationController, PushAndPopCallTheLifecycleInOrder) {
  Shown s("A");
  EXPECT_EQ(s.take(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));

  s.nav->pushViewController(recording("B", s.log), true);
  // B loads before A hears anything, and both will calls come before either did call.
  EXPECT_EQ(s.take(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                           "B.viewDidAppear"}));
  s.nav->pushViewController(recording("C", s.log), false);
  s.take();

  auto popped = s.nav->popViewController(true);
  ASSERT_NE(popped, nullptr);
  EXPECT_EQ(popped->title(), "C");
  // The link to the stack is already gone when popViewController returns.
  EXPECT_EQ(popped->navigationController(), nullptr);
  EXPECT_EQ(s.take(), (Log{"C.viewWillDisappear", "B.viewWillAppear", "C.viewDidDisappear", "B.viewDidAppear"}));

  s.nav->pushViewController(recording("D", s.log), false);
  s.take();
  auto gone = s.nav->popToRootViewController(false);
  // The stack was A, B, D, so going back to the root removes two screens.
  EXPECT_EQ(gone.size(), 2u);
  // Only the screen on top appears or disappears; B was already hidden.
  EXPECT_EQ(s.take(), (Log{"D.viewWillDisappear", "A.viewWillAppear", "D.viewDidDisappear", "A.viewDidAppear"}));
  // With only the root left, a pop returns null and makes no lifecycle calls.
  EXPECT_EQ(s.nav->popViewController(false), nullptr);
  EXPECT_TRUE(s.take().empty());
}

TEST(NavigationController, ChildrenLinkBackWeaklyAndPoppedScreensGo) {
  Shown s("A");
  // The inner block drops the test's own reference to B, so afterwards the stack is what keeps it
  // alive.
  std::weak_ptr<ViewController> weakB;
  {
    auto b = recording("B", s.log);
    weakB = b;
    s.nav->pushViewController(b, false);
    EXPECT_EQ(b->navigationController(), s.nav);
    EXPECT_EQ(b->parentViewController(), s.nav);
    // Pushing a screen that is already in a stack does nothing.
    s.nav->pushViewController(b, false);
    EXPECT_EQ(s.nav->viewControllers().size(), 2u);
  }
  s.nav->popViewController(false);
  // Expires only if nothing, the bar's items included, still holds B after the pop.
  EXPECT_TRUE(weakB.expired());
}

TEST(NavigationController, BarShowsTitleBackButtonAndItems) {
  Shown s("Events");
  auto detail = recording("Detail", s.log);
  bool saved = false;
  detail->navigationItem()->rightBarButtonItem =
      std::make_shared<BarButtonItem>("Save", BarButtonItemStyle::Done, [&] { saved = true; });
  s.nav->pushViewController(detail, false);
  Driver driver;
  ASSERT_NE(driver.findText("Events"), nullptr);  // the back button names the screen below
  EXPECT_NE(driver.findText("Detail"), nullptr);
  EXPECT_TRUE(driver.tap("Save"));
  EXPECT_TRUE(saved);
  // The back button runs the bar's onBack, which pops the stack just as a direct call would.
  EXPECT_TRUE(driver.tap("Events"));
  EXPECT_EQ(s.nav->topViewController()->title(), "Events");

  // An untitled screen below gives "Back"; a back item of its own wins.
  auto untitled = recording("", s.log);
  s.nav->pushViewController(untitled, false);
  s.nav->pushViewController(recording("Top", s.log), false);
  EXPECT_NE(driver.findText("Back"), nullptr);
  s.nav->popViewController(false);
  // The back item belongs to the screen below, so it is set on untitled and not on the screen
  // about to be pushed.
  untitled->navigationItem()->backBarButtonItem =
      std::make_shared<BarButtonItem>("List", BarButtonItemStyle::Bordered, nullptr);
  s.nav->pushViewController(recording("Top2", s.log), false);
  EXPECT_NE(driver.findText("List"), nullptr);
  // This flag, unlike the back item, is read from the top screen's own item.
  s.nav->topViewController()->navigationItem()->hidesBackButton = true;
  EXPECT_EQ(driver.findText("List"), nullptr);
}

// The rectangle of the view whose dump line names text, in window points.
Rect shownRect(Driver& driver, const std::string& text) {
  // Text that isn't shown gives a default Rect, which is why the caller checks that the title's
  // rectangle is not empty before comparing edges.
  auto v = driver.findText(text);
  return v ? v->convertRect(v->bounds(), nullptr) : Rect();
}

TEST(NavigationController, TitlesKeepClearOfTheBarsButtons) {
  struct Case {
    const char* below;   // the back button's title
    const char* title;   // the top screen's
    bool titleView;      // the title in a 200-point label of the screen's own, as screens colour it
    const char* right;   // a right button's title, or none
  };
  // The first two rows pair a long name below with a short title; the last two squeeze a long
  // title between two buttons. Each pair runs once with the bar's own label and once with a title
  // view.
  for (const Case& c : {Case{"Information and opening times", "Tour", false, nullptr},
                        Case{"Information and opening times", "Tour", true, nullptr},
                        Case{"Back", "The harbour's history, told by its keepers", false, "Help"},
                        Case{"Back", "The harbour's history, told by its keepers", true, "Help"}}) {
    // Names the row in a failure message, since all four share the same checks.
    SCOPED_TRACE(std::string(c.title) + (c.titleView ? " in a title view" : ""));
    Shown s(c.below);
    auto top = recording(c.title, s.log);
    if (c.titleView) {
      auto label = std::make_shared<Label>(Rect(0, 0, 200, 44));
      label->textAlignment = TextAlignment::Center;
      label->font = Font::boldSystemFont(20);
      label->text = c.title;
      top->navigationItem()->titleView = label;
    }
    if (c.right) top->navigationItem()->rightBarButtonItem = std::make_shared<BarButtonItem>(c.right, BarButtonItemStyle::Bordered, [] {});
    s.nav->pushViewController(top, false);
    Driver driver;
    Rect title = shownRect(driver, c.title), back = shownRect(driver, "Back");
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GE(title.minX(), back.maxX());
    if (c.right) {
      EXPECT_LE(title.maxX(), shownRect(driver, c.right).minX());
    }
    // The window is 320 points wide, so the title must also end within the bar.
    EXPECT_LE(title.maxX(), 320);
  }
  // A short title with room on both sides stays centred on the bar.
  Shown s("Back");
  s.nav->pushViewController(recording("Map", s.log), false);
  Driver driver;
  // Half of the 320-point bar.
  EXPECT_DOUBLE_EQ(shownRect(driver, "Map").midX(), 160);

  // A title view's text wider than its 200-point box is shown whole where
  // the bar has the room, not cut at the box.
  auto wide = recording("Harbour Check-ins", s.log);
  auto label = std::make_shared<Label>(Rect(0, 0, 200, 44));
  label->font = Font::boldSystemFont(20);
  label->text = "Harbour Check-ins";
  wide->navigationItem()->titleView = label;
  s.nav->pushViewController(wide, false);
  // The label's frame is read directly below, so layout has to run first.
  s.window->layoutIfNeeded();
  // The huge width limit lets the label report the full width of its text on one line, rounded up
  // to a whole point.
  double needed = std::ceil(label->sizeThatFits(Size{1e6, 44}).width);
  // If the text fitted in 200 points, the width check below would pass without the box having
  // grown.
  ASSERT_GT(needed, 200);
  EXPECT_GE(label->frame().width(), needed);
  // Map is now the screen below, so its text is found on the back button. The small tolerance
  // absorbs floating-point rounding.
  EXPECT_GE(shownRect(driver, "Harbour Check-ins").minX(), shownRect(driver, "Map").maxX() - 1e-9)
      << "clear of the back button";
}

TEST(NavigationController, HiddenBarGivesTheScreenTheWholeHeight) {
  Shown s("A");
  auto top = s.nav->topViewController();
  s.window->layoutIfNeeded();
  // The area is 460 points high: the bar takes the first 44 and leaves 416.
  EXPECT_EQ(top->view()->frame(), Rect(0, 44, 320, 416));
  s.nav->setNavigationBarHidden(true);
  EXPECT_EQ(top->view()->frame(), Rect(0, 0, 320, 460));
  s.nav->setToolbarHidden(false);
  // The bar is still hidden, so the screen starts at 0 and gives up 44 points at the bottom to the
  // toolbar. The setters lay out at once, so no layout call is needed in between.
  EXPECT_EQ(top->view()->frame(), Rect(0, 0, 320, 416));
}

TEST(NavigationController, MemoryWarningUnloadsHiddenViewsWhichReloadOnReturn) {
  Shown s("A");
  s.nav->pushViewController(recording("B", s.log), false);
  s.take();
  s.nav->didReceiveMemoryWarning();
  // Both children get the warning, but only A, hidden under B, unloads its view.
  EXPECT_EQ(s.take(), (Log{"A.viewDidUnload"}));
  EXPECT_FALSE(s.nav->viewControllers()[0]->isViewLoaded());
  EXPECT_TRUE(s.nav->topViewController()->isViewLoaded());
  s.nav->popViewController(false);
  // A loads again ahead of the appearance calls, because transition asks for the incoming view
  // first.
  EXPECT_EQ(s.take(), (Log{"A.viewDidLoad", "B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                           "A.viewDidAppear"}));
}

TEST(NavigationController, DelegateHearsEveryNewTopScreen) {
  struct Recorder : NavigationControllerDelegate {
    std::vector<std::string> seen;
    void willShowViewController(NavigationController&, ViewController& c, bool) override {
      seen.push_back("will " + c.title());
    }
    void didShowViewController(NavigationController&, ViewController& c, bool) override {
      seen.push_back("did " + c.title());
    }
  };
  Shown s("A");
  // The controller holds its delegate weakly, so this local reference must last for the whole
  // test.
  auto d = std::make_shared<Recorder>();
  s.nav->setDelegate(d);
  s.nav->pushViewController(recording("B", s.log), true);
  s.nav->popViewController(true);
  // The delegate was set after A had first appeared, so that showing is absent from the list.
  EXPECT_EQ(d->seen, (std::vector<std::string>{"will B", "did B", "will A", "did A"}));
}

TEST(ViewController, ModalScreenCoversItsPresenterUntilDismissed) {
  Shown s("A");
  s.take();
  auto modal = recording("M", s.log);
  // A child presents through the controller that fills the screen.
  s.nav->topViewController()->presentModalViewController(modal, true);
  EXPECT_EQ(s.take(), (Log{"M.viewDidLoad", "A.viewWillDisappear", "M.viewWillAppear", "A.viewDidDisappear",
                           "M.viewDidAppear"}));
  // A made the request, yet the navigation controller is recorded as the presenter.
  EXPECT_EQ(modal->presentingViewController(), s.nav);
  EXPECT_EQ(modal->parentViewController(), s.nav);
  EXPECT_EQ(s.nav->modalViewController(), modal);
  Driver driver;
  EXPECT_EQ(driver.findText("A"), nullptr);  // the presenter's bar is covered
  // The modal screen can ask for its own dismissal; the presenter need not be called.
  modal->dismissModalViewController(true);
  EXPECT_EQ(s.take(), (Log{"M.viewWillDisappear", "A.viewWillAppear", "M.viewDidDisappear", "A.viewDidAppear"}));
  EXPECT_EQ(s.nav->modalViewController(), nullptr);
  EXPECT_NE(driver.findText("A"), nullptr);
}

// The chain is the navigation controller, then M1, then M2. Dismissing from the bottom closes both
// and clears both presenting links.
TEST(ViewController, DismissingUnderAModalChainShowsOnlyTheTopLeavingAndThePresenterReturning) {
  Shown s("A");
  auto first = recording("M1", s.log);
  auto second = recording("M2", s.log);
  s.nav->presentModalViewController(first, false);
  first->presentModalViewController(second, false);
  s.take();
  // M1 is hidden under M2: it neither shows again nor leaves a second time.
  s.nav->dismissModalViewController(true);
  EXPECT_EQ(s.take(), (Log{"M2.viewWillDisappear", "A.viewWillAppear", "M2.viewDidDisappear", "A.viewDidAppear"}));
  EXPECT_EQ(first->presentingViewController(), nullptr);
  EXPECT_EQ(second->presentingViewController(), nullptr);
  EXPECT_TRUE(s.nav->isAppeared());
  EXPECT_FALSE(first->isAppeared());
}

TEST(NavigationController, ScreensOutliveAClosedStackWithoutALinkToIt) {
  auto log = std::make_shared<Log>();
  auto screen = recording("Kept", log);
  {
    auto nav = std::make_shared<NavigationController>(screen);
    // Loads the view, so the stack closes with the screen's view already placed inside it.
    nav->view();
    EXPECT_EQ(screen->navigationController(), nav);
  }
  // The test still owns the screen, so it is the closed controller's destructor that cleared this
  // link.
  EXPECT_EQ(screen->navigationController(), nullptr);
  EXPECT_EQ(screen->parentViewController(), nullptr);
  // And it may join another stack.
  auto other = std::make_shared<NavigationController>(screen);
  // The constructor takes a root only if it has no parent, so this would fail had the old link
  // remained.
  EXPECT_EQ(screen->navigationController(), other);
}
