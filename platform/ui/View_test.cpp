#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "testing/TestEnvironment.h"

using namespace platform;

TEST(View, AutoresizingSharesTheChangeAmongFlexibleParts) {
  struct Case {
    const char* name;
    unsigned mask;
    Rect expected;  // child (10,20,100,50) in a 200x100 parent grown to 300x200
  };
  const Case cases[] = {
      {"none keeps the frame", ViewAutoresizingNone, Rect(10, 20, 100, 50)},
      {"flexible width takes all", ViewAutoresizingFlexibleWidth, Rect(10, 20, 200, 50)},
      {"flexible left margin moves right", ViewAutoresizingFlexibleLeftMargin, Rect(110, 20, 100, 50)},
      {"width and height", ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight, Rect(10, 20, 200, 150)},
      {"top margin moves down", ViewAutoresizingFlexibleTopMargin, Rect(10, 120, 100, 50)},
      // Left margin 10, width 100, right margin 90: the 100 points are shared 10:100:90.
      {"all three share in proportion",
       ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleRightMargin,
       Rect(15, 20, 150, 50)},
  };
  for (auto& c : cases) {
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<View>(Rect(10, 20, 100, 50));
    child->autoresizingMask = c.mask;
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 300, 200));
    EXPECT_EQ(child->frame(), c.expected) << c.name;
  }
}

TEST(View, AutoresizingReachesGrandchildrenAndStopsWhenTurnedOff) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto mid = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto leaf = std::make_shared<View>(Rect(0, 0, 100, 10));
  mid->autoresizingMask = ViewAutoresizingFlexibleWidth;
  leaf->autoresizingMask = ViewAutoresizingFlexibleWidth;
  root->addSubview(mid);
  mid->addSubview(leaf);
  root->setFrame(Rect(0, 0, 150, 100));
  EXPECT_EQ(leaf->frame().width(), 150);
  mid->autoresizesSubviews = false;
  root->setFrame(Rect(0, 0, 200, 100));
  EXPECT_EQ(mid->frame().width(), 200);
  EXPECT_EQ(leaf->frame().width(), 150);
}

TEST(View, TreeOperationsKeepOneParentAndRefuseCycles) {
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  auto c = std::make_shared<View>();
  a->addSubview(c);
  b->addSubview(c);  // moves
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(c->superview(), b);
  c->addSubview(b);  // b is c's ancestor
  EXPECT_TRUE(c->subviews().empty());
  EXPECT_EQ(b->superview(), nullptr);

  auto d = std::make_shared<View>();
  auto e = std::make_shared<View>();
  b->addSubview(d);
  b->insertSubviewBelow(e, c.get());
  ASSERT_EQ(b->subviews().size(), 3u);
  EXPECT_EQ(b->subviews()[0], e);
  b->bringSubviewToFront(e.get());
  EXPECT_EQ(b->subviews().back(), e);
  b->sendSubviewToBack(d.get());
  EXPECT_EQ(b->subviews().front(), d);
}

TEST(View, SubviewForgetsItsParentWhenTheParentGoes) {
  auto child = std::make_shared<View>();
  {
    auto parent = std::make_shared<View>();
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent);
  }
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(child->superviewPointer(), nullptr);
}

namespace {
// Counts its layouts into a shared tally (the view itself may be gone when
// the test reads it) and runs a change to the tree from its layout.
struct TreeChangingLayoutView : View {
  std::shared_ptr<int> layouts = std::make_shared<int>(0);
  std::function<void()> duringLayout;
  void layoutSubviews() override {
    ++*layouts;
    if (duringLayout) duringLayout();
  }
};
}  // namespace

// A view's layout that changes its parent's subview list while the parent
// lays them out: each view that was a subview when the pass began is laid
// out once, one removed during the pass is not freed before the pass lets
// go of it (the sanitizer build would catch that), a view added during the
// pass waits for the next pass, and the list ends as the changes left it.
TEST(View, LayoutPassOutlivesChangesToTheListItWalks) {
  struct Case {
    const char* name;
    // Given the parent, the first child, the middle one (held only by the
    // parent) and a view not yet in the tree.
    std::function<void(View& parent, View& first, std::shared_ptr<View>& middle, const std::shared_ptr<View>& spare)> change;
    int expectedMiddleLayouts;
    std::vector<const char*> expectedOrder;  // after the pass: "first", "middle", "last", "spare"
  };
  const Case cases[] = {
      {"a later sibling removed", [](View&, View&, std::shared_ptr<View>& middle, const std::shared_ptr<View>&) {
         middle->removeFromSuperview();
       }, 1, {"first", "last"}},
      {"itself removed", [](View&, View& first, std::shared_ptr<View>&, const std::shared_ptr<View>&) {
         first.removeFromSuperview();
       }, 1, {"middle", "last"}},
      {"a view added in front", [](View& parent, View&, std::shared_ptr<View>&, const std::shared_ptr<View>& spare) {
         parent.insertSubview(spare, 0);
       }, 1, {"spare", "first", "middle", "last"}},
      {"siblings reordered", [](View& parent, View&, std::shared_ptr<View>& middle, const std::shared_ptr<View>&) {
         parent.sendSubviewToBack(middle.get());
       }, 1, {"middle", "first", "last"}},
  };
  for (const auto& c : cases) {
    auto parent = std::make_shared<View>();
    auto first = std::make_shared<TreeChangingLayoutView>();
    auto middle = std::make_shared<TreeChangingLayoutView>();
    auto last = std::make_shared<TreeChangingLayoutView>();
    auto spare = std::make_shared<TreeChangingLayoutView>();
    parent->addSubview(first);
    parent->addSubview(middle);
    parent->addSubview(last);
    auto middleLayouts = middle->layouts;
    std::weak_ptr<View> weakMiddle = middle;
    std::shared_ptr<View> middleRef = std::move(middle);  // the parent's list holds it alone
    const View* firstSeen = first.get();
    first->duringLayout = [&, firstRaw = first.get()] {
      c.change(*parent, *firstRaw, middleRef, spare);
      middleRef.reset();
    };
    std::weak_ptr<View> weakFirst = first;
    auto firstLayouts = first->layouts;
    first.reset();  // the parent's list holds it alone

    parent->layoutIfNeeded();

    EXPECT_EQ(*firstLayouts, 1) << c.name;
    EXPECT_EQ(*middleLayouts, c.expectedMiddleLayouts) << c.name;
    EXPECT_EQ(*last->layouts, 1) << c.name;
    EXPECT_EQ(*spare->layouts, 0) << c.name;
    std::vector<const char*> order;
    for (const auto& v : parent->subviews()) {
      if (v.get() == firstSeen) order.push_back("first");
      else if (v == weakMiddle.lock()) order.push_back("middle");
      else if (v == last) order.push_back("last");
      else if (v == spare) order.push_back("spare");
    }
    EXPECT_EQ(order, c.expectedOrder) << c.name;
    // What left the tree during the pass is freed once the pass is over.
    bool middleInTree = std::find(c.expectedOrder.begin(), c.expectedOrder.end(), std::string_view("middle")) != c.expectedOrder.end();
    EXPECT_EQ(weakMiddle.expired(), !middleInTree) << c.name;
    bool firstInTree = std::find(c.expectedOrder.begin(), c.expectedOrder.end(), std::string_view("first")) != c.expectedOrder.end();
    EXPECT_EQ(weakFirst.expired(), !firstInTree) << c.name;
  }
}

TEST(View, ViewWithTagSearchesSelfThenDescendantsDepthFirst) {
  auto root = std::make_shared<View>();
  auto first = std::make_shared<View>();
  auto deep = std::make_shared<View>();
  auto second = std::make_shared<View>();
  deep->tag = 7;
  second->tag = 7;
  root->addSubview(first);
  first->addSubview(deep);
  root->addSubview(second);
  EXPECT_EQ(root->viewWithTag(7), deep);
  EXPECT_EQ(root->viewWithTag(0), root);
  EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(View, HitTestFindsTheFrontmostInteractiveView) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto front = std::make_shared<View>(Rect(50, 50, 100, 100));
  root->addSubview(back);
  root->addSubview(front);
  EXPECT_EQ(root->hitTest({60, 60}), front);
  EXPECT_EQ(root->hitTest({10, 10}), back);
  front->hidden = true;
  EXPECT_EQ(root->hitTest({60, 60}), back);
  front->hidden = false;
  front->userInteractionEnabled = false;
  EXPECT_EQ(root->hitTest({60, 60}), back);
  front->userInteractionEnabled = true;
  front->alpha = 0;
  EXPECT_EQ(root->hitTest({60, 60}), back);
  EXPECT_EQ(root->hitTest({400, 10}), nullptr);
}

TEST(View, ConvertsPointsThroughScrolledAndRotatedViews) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto scroller = std::make_shared<View>(Rect(0, 100, 320, 200));
  scroller->setBounds(Rect(0, 50, 320, 200));  // content scrolled up by 50
  auto item = std::make_shared<View>(Rect(10, 60, 40, 20));
  root->addSubview(scroller);
  scroller->addSubview(item);
  EXPECT_EQ(item->convertPoint({0, 0}, root.get()), (Point{10, 110}));
  EXPECT_EQ(root->convertPoint({10, 110}, item.get()), (Point{0, 0}));

  // A square turned a quarter about its centre: its top-left corner lands top-right.
  auto turned = std::make_shared<View>(Rect(100, 100, 20, 20));
  turned->transform = AffineTransform::rotation(std::numbers::pi / 2);
  root->addSubview(turned);
  Point p = turned->convertPoint({0, 0}, root.get());
  EXPECT_NEAR(p.x, 120, 1e-9);
  EXPECT_NEAR(p.y, 100, 1e-9);
  Point back = turned->convertPointFrom(p, root.get());
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  EXPECT_EQ(root->hitTest({119, 101}), turned);
}

TEST(View, AnimationAppliesAtOnceAndCompletesOnTheClock) {
  auto v = std::make_shared<View>();
  bool done = false;
  View::animate(0.5, [&] { v->alpha = 0.25; }, [&](bool finished) { done = finished; });
  EXPECT_EQ(v->alpha, 0.25);
  RunLoop::main().advance(Duration(0.4));
  EXPECT_FALSE(done);
  RunLoop::main().advance(Duration(0.1));
  EXPECT_TRUE(done);

  bool stopped = false;
  View::beginAnimations("fade");
  View::setAnimationDuration(1.0);
  View::setAnimationDelay(0.5);
  View::setAnimationDidStop([&] { stopped = true; });
  v->alpha = 1;
  View::commitAnimations();
  EXPECT_EQ(v->alpha, 1);
  RunLoop::main().advance(Duration(1.4));
  EXPECT_FALSE(stopped);
  RunLoop::main().advance(Duration(0.1));
  EXPECT_TRUE(stopped);
}
