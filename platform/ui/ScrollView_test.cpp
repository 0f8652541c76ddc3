/*
 * Drives a scroll view with simulated drags and an animated offset, then checks where the content
 * rests and which delegate calls came, in what order. The listener turns each call into a string,
 * so a whole gesture can be compared as one list. Drags are checked straight after userDrag
 * returns, with no clock step; the animated case has to advance the main run loop by hand.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

using namespace platform;

namespace {
struct ScrollListener : ScrollViewDelegate {
  std::vector<std::string> calls;
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidScroll(ScrollView& s) override {
    // The offset is cut to a whole number and only x is kept, so vertical scrolling is recorded as
    // "didScroll 0".
    calls.push_back("didScroll " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};
}  // namespace

TEST(ScrollView, PagedDragSnapsToTheNearestPage) {
  auto pages = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
  pages->contentSize = {320 * 4, 200};
  pages->pagingEnabled = true;
  auto listener = std::make_shared<ScrollListener>();
  pages->setDelegate(listener);
  // 200 of 320 points is more than half a page, so the drag settles on the second page at 320.
  pages->userDrag(200, 0);
  EXPECT_EQ(pages->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"willBeginDragging", "didScroll 200",
                                                       "didEndDragging decelerating", "willBeginDecelerating",
                                                       "didScroll 320", "didEndDecelerating"}));
  // Cleared after the full order has been compared; the drags below check the resting place only.
  listener->calls.clear();
  pages->userDrag(100, 0);  // 420: back to 320
  EXPECT_EQ(pages->contentOffset().x, 320);
  // Four pages of 320 make 1280 points of content, and the last full page starts at 1280 - 320 =
  // 960.
  pages->userDrag(5000, 0);  // never past the last page
  EXPECT_EQ(pages->contentOffset().x, 960);
}

TEST(ScrollView, DragStopsAtTheEdgesWithoutPaging) {
  auto view = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
  view->contentSize = {320, 500};
  auto listener = std::make_shared<ScrollListener>();
  view->setDelegate(listener);
  // The content can move 500 - 200 = 300 points, so 100 is inside the range and no deceleration
  // follows.
  view->userDrag(0, 100);
  EXPECT_EQ(view->contentOffset().y, 100);
  EXPECT_EQ(listener->calls.back(), "didEndDragging");
  // A pull past the top shows while held (what pull-to-refresh reads), then settles at 0.
  view->userDrag(0, -160);
  EXPECT_EQ(view->contentOffset().y, 0);
  // The first drag ended without decelerating, so a match anywhere in the list must come from the
  // pull past the top.
  EXPECT_NE(std::find(listener->calls.begin(), listener->calls.end(), "didEndDragging decelerating"),
            listener->calls.end());
  view->scrollEnabled = false;
  view->userDrag(0, 50);
  EXPECT_EQ(view->contentOffset().y, 0);
}

TEST(ScrollView, AnimatedOffsetEndsOnTheClock) {
  auto view = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
  view->contentSize = {320, 1000};
  auto listener = std::make_shared<ScrollListener>();
  view->setDelegate(listener);
  view->setContentOffset({0, 300}, true);
  // The offset reads as the final value at once; what waits for the clock is the call that ends
  // the animation.
  EXPECT_EQ(view->contentOffset().y, 300);
  EXPECT_EQ(listener->calls.size(), 1u);
  RunLoop::main().advance(Duration(0.3));
  EXPECT_EQ(listener->calls.back(), "didEndScrollingAnimation");
}
