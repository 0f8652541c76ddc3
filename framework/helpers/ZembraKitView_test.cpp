/*
 * Calls ZembraKitView helpers on live views and checks the frame, transform, alpha, tag or layer
 * values they leave. End states are applied at once, so a check straight after a call sees the
 * target of the first step, while RunLoop::main().advance moves the clock on to later steps and
 * callbacks. The tests use the one main run loop, so work left pending by one can run during
 * another's advance.
 */
#include "framework/helpers/ZembraKitView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

using platform::Duration;
using platform::RunLoop;

std::shared_ptr<platform::View> viewAt(double x, double y) {
  return std::make_shared<platform::View>(platform::Rect(x, y, 40, 30));
}

// The angle a rotation-only transform turns by, in (-pi, pi].
double angleOf(const platform::AffineTransform& t) { return std::atan2(t.b, t.a); }

TEST(ZembraKitView, RaceToOvershootsEachMovingAxisThenSnapsBack) {
  struct Case {
    platform::Point from, to, overshoot;
  };
  const Case cases[] = {
      {{0, 0}, {100, 0.5}, {110, 0.5}},  // the y difference truncates to 0
      {{50, 50}, {20, 80}, {10, 90}},
      {{5, 5}, {5, 5}, {5, 5}},
  };
  // From (50, 50) to (20, 80), x runs 10 past to the left, reaching 10, and y 10 past downwards,
  // reaching 90. An axis that stays put gets no overshoot.
  for (const auto& c : cases) {
    auto view = viewAt(c.from.x, c.from.y);
    int calls = 0;
    ZembraKitView::raceTo(*view, c.to, true, [&] { ++calls; });
    EXPECT_EQ(view->frame().origin.x, c.overshoot.x);
    EXPECT_EQ(view->frame().origin.y, c.overshoot.y);
    // By 0.3 s the snap back has begun, so the frame already holds the final point, but the
    // callback waits for that second leg to end, within the next 0.1 s.
    RunLoop::main().advance(Duration(0.3));
    EXPECT_EQ(view->frame().origin.x, c.to.x);
    EXPECT_EQ(view->frame().origin.y, c.to.y);
    EXPECT_EQ(view->frame().width(), 40);
    EXPECT_EQ(calls, 0);
    RunLoop::main().advance(Duration(0.1));
    EXPECT_EQ(calls, 1);
  }
}

TEST(ZembraKitView, RaceToWithoutSnapBackLandsOnThePoint) {
  auto view = viewAt(0, 0);
  int calls = 0;
  ZembraKitView::raceTo(*view, {100, 0.5}, false, [&] { ++calls; });
  // Without the snap back there is no overshoot either: x is 100 at once, not 110.
  EXPECT_EQ(view->frame().origin.x, 100);
  RunLoop::main().advance(Duration(0.3));
  EXPECT_EQ(calls, 1);
}

TEST(ZembraKitView, TurnsAndScalesAddToTheTransformAndReportWhenDone) {
  auto view = viewAt(0, 0);
  int calls = 0;
  ZembraKitView::rotate(*view, 90, 0.5, [&] { ++calls; });
  ZembraKitView::scale(*view, 0.5, 2, 3, [&] { ++calls; });
  // The factors differ on purpose: with equal ones, turning then scaling gives the same matrix as
  // scaling then turning, and a wrong order would pass.
  platform::AffineTransform expected = platform::AffineTransform().rotated(M_PI / 2).scaled(2, 3);
  EXPECT_NEAR(view->transform.a, expected.a, 1e-9);
  EXPECT_NEAR(view->transform.b, expected.b, 1e-9);
  EXPECT_NEAR(view->transform.c, expected.c, 1e-9);
  EXPECT_NEAR(view->transform.d, expected.d, 1e-9);
  RunLoop::main().advance(Duration(0.4));
  EXPECT_EQ(calls, 0);
  RunLoop::main().advance(Duration(0.1));
  EXPECT_EQ(calls, 2);
}

TEST(ZembraKitView, DrainAwayRemovesTheViewAfterTwentyTicks) {
  auto parent = viewAt(0, 0);
  auto view = viewAt(5, 5);
  parent->addSubview(view);
  ZembraKitView::drainAway(*view, 1.0);
  // 0.4 x 1.0 s over 20 steps makes 0.02 s a step. Nineteen of them leave the view in place with
  // its tag counted down to 1.
  for (int tick = 1; tick < 20; ++tick) RunLoop::main().advance(Duration(0.02));
  EXPECT_EQ(view->superviewPointer(), parent.get());
  EXPECT_EQ(view->tag, 1);
  RunLoop::main().advance(Duration(0.02));
  EXPECT_EQ(view->superviewPointer(), nullptr);
  EXPECT_NEAR(view->alpha, std::pow(0.98, 20), 1e-9);
  // A turn keeps the length of (a, b), so that length is the scale alone: 0.9 per step, about 0.12
  // after twenty.
  double scale = std::hypot(view->transform.a, view->transform.b);
  EXPECT_NEAR(scale, std::pow(0.9, 20), 1e-9);
  // Twenty steps of 0.314 make 6.28, just short of a full turn, which atan2 reports as about
  // -0.003.
  EXPECT_NEAR(angleOf(view->transform), 20 * 0.314 - 2 * M_PI, 1e-9);
}

TEST(ZembraKitView, DrainAwayKeepsAViewItsOwnerDroppedUntilTheEnd) {
  std::weak_ptr<platform::View> watched;
  {
    auto view = viewAt(5, 5);
    watched = view;
    ZembraKitView::drainAway(*view, 1.0);
  }
  // The animation alone holds the view now. Nineteen steps pass in this one advance, and the
  // twentieth lets the last reference go.
  RunLoop::main().advance(Duration(0.38));
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->tag, 1);
  RunLoop::main().advance(Duration(0.02));
  EXPECT_TRUE(watched.expired());
}

TEST(ZembraKitView, SpinsTurnAQuarterPerStepUntilTheAnimationsAreRemoved) {
  auto clockwise = viewAt(0, 0);
  auto counter = viewAt(0, 0);
  ZembraKitView::spinClockwise(*clockwise, 2.0);
  ZembraKitView::spinCounterClockwise(*counter, 2.0);
  EXPECT_NEAR(angleOf(clockwise->transform), M_PI / 2, 1e-9);
  EXPECT_NEAR(angleOf(counter->transform), -M_PI / 2, 1e-9);
  RunLoop::main().advance(Duration(0.5));
  // A half turn may come out as pi or -pi depending on rounding, so only the size is compared.
  EXPECT_NEAR(std::abs(angleOf(clockwise->transform)), M_PI, 1e-9);
  RunLoop::main().advance(Duration(0.5));
  // Three quarters of a turn is 270 degrees, which atan2 gives as -90; the counter-clockwise view
  // mirrors it.
  EXPECT_NEAR(angleOf(clockwise->transform), -M_PI / 2, 1e-9);
  EXPECT_NEAR(angleOf(counter->transform), M_PI / 2, 1e-9);

  ZembraKitView::removeAllAnimations(*clockwise);
  auto stopped = clockwise->transform;
  RunLoop::main().advance(Duration(2.0));
  EXPECT_EQ(clockwise->transform, stopped);
  EXPECT_NEAR(angleOf(counter->transform), M_PI / 2, 1e-9) << "a full turn later";

  // A spin ends with its view.
  counter.reset();
  // Unlike drainAway, a spin must not keep its view alive, or its timer would still be pending
  // here.
  RunLoop::main().advance(Duration(1.0));
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST(ZembraKitView, PulseFadesToThreeTenthsAndBack) {
  auto once = viewAt(0, 0);
  auto again = viewAt(0, 0);
  ZembraKitView::pulse(*once, 1.0, false);
  ZembraKitView::pulse(*again, 1.0, true);
  EXPECT_DOUBLE_EQ(once->alpha, 0.3);
  RunLoop::main().advance(Duration(0.5));
  EXPECT_DOUBLE_EQ(once->alpha, 1.0);
  RunLoop::main().advance(Duration(0.5));
  EXPECT_DOUBLE_EQ(once->alpha, 1.0) << "a single pulse ends bright";
  EXPECT_DOUBLE_EQ(again->alpha, 0.3) << "a continuous pulse starts over";
  // Removed while the alpha is 0.3, the pulse still finishes its way back to 1.0 and then does not
  // start again.
  ZembraKitView::removeAllAnimations(*again);
  RunLoop::main().advance(Duration(0.5));
  RunLoop::main().advance(Duration(0.5));
  EXPECT_DOUBLE_EQ(again->alpha, 1.0);
  RunLoop::main().advance(Duration(1.0));
  EXPECT_DOUBLE_EQ(again->alpha, 1.0);
}

TEST(ZembraKitView, FadesAndCurlsSetTheAlpha) {
  auto view = viewAt(0, 0);
  ZembraKitView::changeAlpha(*view, 0.4, 1.0);
  EXPECT_DOUBLE_EQ(view->alpha, 0.4);
  ZembraKitView::curlUpAndAway(*view, 1.0);
  EXPECT_DOUBLE_EQ(view->alpha, 0.0);
  ZembraKitView::curlDown(*view, 1.0);
  EXPECT_DOUBLE_EQ(view->alpha, 1.0);
}

TEST(ZembraKitView, LayerStylingAlwaysClipsToBounds) {
  auto view = viewAt(0, 0);
  ZembraKitView::setRadius(*view, 0);
  EXPECT_TRUE(view->clipsToBounds);
  EXPECT_EQ(view->layer.cornerRadius, 0);
  // A new view for each setter, so that each has to switch clipping on by itself.
  auto bordered = viewAt(0, 0);
  ZembraKitView::setBorder(*bordered, 2);
  EXPECT_TRUE(bordered->clipsToBounds);
  EXPECT_EQ(bordered->layer.borderWidth, 2);
  auto coloured = viewAt(0, 0);
  ZembraKitView::setBorderColor(*coloured, platform::Color::red());
  EXPECT_TRUE(coloured->clipsToBounds);
  EXPECT_EQ(coloured->layer.borderColor, platform::Color::red());
}

}  // namespace
}  // namespace zv
