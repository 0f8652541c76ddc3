/*
 * Drives a carousel inside a window with simulated drags and taps and checks which item is in the
 * middle, where its neighbours lie and how many views are alive. One object serves as data source
 * and delegate, counting the views asked for and recording the taps on them. The fixture loads
 * five wrapping items, and tests that change the count or the wrapping reload afterwards. The last
 * test needs no window and checks the transform arithmetic alone.
 */
#include "platform/ui/Carousel.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Items of 100 x 100 labelled "Item N", whose taps are counted.
class CarouselItems : public CarouselDataSource, public CarouselDelegate {
 public:
  int numberOfItemsInCarousel(Carousel&) override { return count; }
  std::shared_ptr<View> carouselViewForItemAtIndex(Carousel&, int index) override {
    // Counts requests, not living views, so it shows whether a step fetches more than it has to.
    ++asked;
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setFrame(Rect(0, 0, 100, 100));
    button->accessibilityLabel = "Item " + std::to_string(index);
    button->addTarget(ControlEvent::TouchUpInside, [this, index] { tapped.push_back(index); });
    return button;
  }
  // Wider than the 100-point views, so drag distances in the tests are to be divided by 120.
  double carouselItemWidth(Carousel&) override { return 120; }
  bool carouselShouldWrap(Carousel&) override { return wrap; }
  int count = 5;
  int asked = 0;
  bool wrap = true;
  std::vector<int> tapped;
};

class CarouselControl : public ::testing::Test {
 protected:
  void SetUp() override {
    carousel = std::make_shared<Carousel>(Rect(0, 0, 320, 400));
    // Both links are weak pointers; the fixture's items member is what keeps the object alive.
    carousel->dataSource = items;
    carousel->delegate = items;
    window->addSubview(carousel);
    window->makeKeyAndVisible();
    // Comes after the links are set, because the count and the wrapping are read from them here.
    carousel->reloadData();
    window->layoutIfNeeded();
  }
  // Needs an index whose view is loaded, as the result of itemViewAtIndex is used unchecked.
  Rect shownRect(int index) {
    auto view = carousel->itemViewAtIndex(index);
    return view->convertRect(view->bounds(), nullptr);
  }

  std::shared_ptr<CarouselItems> items = std::make_shared<CarouselItems>();
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<Carousel> carousel;
};

TEST_F(CarouselControl, ADragMovesByWholeItemsAndWrapsAround) {
  Driver driver(window);
  ASSERT_TRUE(driver.drag({160, 200}, -130, 0));  // about one item to the left
  EXPECT_EQ(carousel->currentItemIndex(), 1);
  // 250 / 120 rounds to two steps back, so item 1 goes to -1, which wraps to 4.
  ASSERT_TRUE(driver.drag({160, 200}, 250, 0));  // two back, past the first
  EXPECT_EQ(carousel->currentItemIndex(), 4);
  ASSERT_TRUE(driver.drag({160, 200}, 20, 0));  // too short to move
  EXPECT_EQ(carousel->currentItemIndex(), 4);

  items->wrap = false;
  carousel->reloadData();
  // The reload keeps the position at item 4, so the start has to be set by hand.
  carousel->scrollToItemAtIndex(0);
  // Three steps back from item 0 are held at 0.
  ASSERT_TRUE(driver.drag({160, 200}, 400, 0));
  EXPECT_EQ(carousel->currentItemIndex(), 0) << "without wrapping the first item stays first";
}

TEST_F(CarouselControl, TheCurrentItemIsInFrontAtFullSizeAndTakesTheTap) {
  for (auto type : {CarouselType::Linear, CarouselType::CoverFlow, CarouselType::Cylinder}) {
    carousel->setType(type);
    // Lays the items out in the new type at once, even when item 2 is already in the middle.
    carousel->scrollToItemAtIndex(2);
    window->layoutIfNeeded();
    Rect middle = shownRect(2);
    EXPECT_NEAR(middle.midX(), 160, 0.5) << static_cast<int>(type);
    EXPECT_NEAR(middle.width(), 100, 0.5) << static_cast<int>(type);
    EXPECT_LT(shownRect(1).midX(), middle.midX()) << "the one before lies to the left";
    EXPECT_GT(shownRect(3).midX(), middle.midX());
    Driver driver(window);
    items->tapped.clear();
    // The carousel fills the window's top 400 points, so this is its centre.
    ASSERT_TRUE(driver.tapAt({160, 200}));
    EXPECT_EQ(items->tapped, std::vector<int>{2}) << static_cast<int>(type);
  }
}

TEST_F(CarouselControl, TenThousandItemsHaveViewsOnlyInSightAndEachStepShowsTheRightOne) {
  items->count = 10000;
  for (auto type : {CarouselType::Linear, CarouselType::CoverFlow, CarouselType::Cylinder}) {
    SCOPED_TRACE(static_cast<int>(type));
    carousel->setType(type);
    // The previous type's round ends at item 9996, and a reload would stay there.
    carousel->scrollToItemAtIndex(0);
    items->asked = 0;
    carousel->reloadData();
    window->layoutIfNeeded();
    // The linear row needs five views, two on either side of the middle one; cover flow packs its
    // sides closer and needs more.
    EXPECT_LE(items->asked, 12) << "the data source is asked for the items in sight";
    Driver driver(window);
    // Backwards from the first, round to the last ones, and on again.
    for (int step = 1; step <= 4; ++step) {
      // 130 / 120 rounds to one step back, so the first drag goes from item 0 to 9999.
      ASSERT_TRUE(driver.drag({160, 200}, 130, 0));
      items->tapped.clear();
      ASSERT_TRUE(driver.tapAt({160, 200}));
      EXPECT_EQ(items->tapped, std::vector<int>{10000 - step});
      EXPECT_LE(carousel->subviews().size(), 12u);
    }
    EXPECT_LE(items->asked, 16) << "a step asks for the item coming into sight";
  }
}

TEST(CarouselTransform, ProjectsThroughThePerspective) {
  Transform3D t = Transform3D::identity();
  t.m[2][3] = -1.0 / 500;
  // At depth -500 the fourth value is 1 + 500 / 500 = 2, which halves x from 100 to 50.
  auto far = t.translated(0, 0, -500).apply(100, 0, 0);
  EXPECT_NEAR(far[0] / far[3], 50, 1e-9) << "500 points deeper, half the size";
  auto turned = Transform3D::identity().rotated(M_PI / 2, 0, 1, 0).apply(100, 0, 0);
  EXPECT_NEAR(turned[0], 0, 1e-9);
  // Only the distance is checked, so the test does not fix which way a positive angle turns.
  EXPECT_NEAR(std::fabs(turned[2]), 100, 1e-9);
}

}  // namespace
}  // namespace platform
