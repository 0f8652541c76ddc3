/*
 * Checks the busy panel's placement, its two ways of going away and its weak hold on the screen.
 * Time passes through RunLoop::main().advance, so a test can stop in the middle of the one-second
 * fade and look. Presenting and dismissing take effect on the view tree or alpha at once, and what
 * waits for the end of a fade needs the clock moved past it.
 */
#include "framework/screens/ISActivityOverlayController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

using platform::Duration;
using platform::RunLoop;

// A screen whose view sits below a 44-point bar in its parent.
std::shared_ptr<platform::ViewController> screenBelowABar() {
  auto screen = std::make_shared<platform::ViewController>();
  screen->view()->setFrame(platform::Rect(0, 44, 320, 372));
  return screen;
}

// A null panel counts as not shown. The cast is there because view() can't be called on a const
// screen.
bool shows(const platform::ViewController& screen, const std::shared_ptr<platform::View>& panel) {
  return panel && panel->superviewPointer() == const_cast<platform::ViewController&>(screen).view().get();
}

TEST(ISActivityOverlayController, PresentsItsPanelCentredOverTheScreen) {
  auto screen = screenBelowABar();
  auto overlay = ISActivityOverlayController::presentActivityOverViewController(screen, "Loading...");
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->container.lock(), screen);
  EXPECT_TRUE(shows(*screen, overlay->view));
  // Half of 320 by 372, the view's own bounds. Centring on the frame would add the bar's 44 and
  // give y 230.
  EXPECT_EQ(overlay->view->center(), (platform::Point{160, 186}));
  EXPECT_EQ(overlay->label.lock()->text, "Loading...");
  EXPECT_TRUE(overlay->progressBar->hidden);
  EXPECT_TRUE(overlay->activity->isAnimating());
  EXPECT_EQ(overlay->activity->superviewPointer(), overlay->view.get());

  overlay->updateLabel("Almost there");
  EXPECT_EQ(overlay->label.lock()->text, "Almost there");

  auto withBar = ISActivityOverlayController::presentActivityOverVCWithProgressBar(screen, "Downloading");
  EXPECT_FALSE(withBar->progressBar->hidden);
  // A quarter is exact in binary, so plain equality holds.
  withBar->progressBar->setProgress(0.25);
  EXPECT_EQ(withBar->progressBar->progress(), 0.25);
}

TEST(ISActivityOverlayController, DismissDuringTheFadeInTakesThePanelAwayAtOnce) {
  auto screen = screenBelowABar();
  auto overlay = ISActivityOverlayController::presentActivityOverViewController(screen, "Loading...");
  RunLoop::main().advance(Duration(0.3));
  overlay->dismissActivity();
  EXPECT_FALSE(shows(*screen, overlay->view));
  EXPECT_EQ(overlay->activity->superviewPointer(), nullptr);
  // Brings the clock to 1.3 seconds, past the point where the fade-in would have ended.
  RunLoop::main().advance(Duration(1.0));
  EXPECT_FALSE(shows(*screen, overlay->view)) << "the fade-in's end brings nothing back";
}

TEST(ISActivityOverlayController, DismissWithATargetShowsTheResultFadesOutAndThenCallsIt) {
  auto screen = screenBelowABar();
  auto overlay = ISActivityOverlayController::presentActivityOverViewController(screen, "Saving...");
  // Copied before the dismissal, which takes the spinner out of the panel.
  platform::Rect spinnerFrame = overlay->activity->frame();
  int calls = 0;
  auto panel = overlay->view;
  overlay->dismissActivityWithTarget([&] { ++calls; }, "Saved", true);

  EXPECT_EQ(overlay->label.lock()->text, "Saved");
  EXPECT_EQ(overlay->activity->superviewPointer(), nullptr);
  ASSERT_TRUE(overlay->resultIcon);
  EXPECT_EQ(overlay->resultIcon->superviewPointer(), panel.get());
  EXPECT_EQ(overlay->resultIcon->frame(), spinnerFrame);
  // The alpha holds its final value as soon as the fade starts, so it can't tell whether the fade
  // is over; the checks below look at the superview instead.
  EXPECT_EQ(panel->alpha, 0);

  // The caller may let go of the controller; the fade still ends the panel and calls.
  overlay.reset();
  RunLoop::main().advance(Duration(0.9));
  EXPECT_TRUE(shows(*screen, panel));
  EXPECT_EQ(calls, 0);
  // 0.9 and 0.1 add up to the full second of kFadeSeconds, when the panel leaves and the
  // completion runs.
  RunLoop::main().advance(Duration(0.1));
  EXPECT_FALSE(shows(*screen, panel));
  EXPECT_EQ(calls, 1);
  // More time must not run the completion again.
  RunLoop::main().advance(Duration(5.0));
  EXPECT_EQ(calls, 1);
}

TEST(ISActivityOverlayController, DismissDuringTheFadeOutDropsTheTarget) {
  auto screen = screenBelowABar();
  auto overlay = ISActivityOverlayController::presentActivityOverViewController(screen, "Saving...");
  int calls = 0;
  overlay->dismissActivityWithTarget([&] { ++calls; }, "Saved", false);
  RunLoop::main().advance(Duration(0.5));
  // Comes at half a second, with the completion still waiting; the next advance passes the fade's
  // end and must find it dropped.
  overlay->dismissActivity();
  EXPECT_FALSE(shows(*screen, overlay->view));
  RunLoop::main().advance(Duration(1.0));
  EXPECT_EQ(calls, 0);
}

TEST(ISActivityOverlayController, KeepsNoHoldOnItsScreen) {
  auto screen = screenBelowABar();
  std::weak_ptr<platform::ViewController> gone = screen;
  auto overlay = ISActivityOverlayController::presentActivityOverViewController(screen, "Loading...");
  // This was the last strong pointer. The fade-in has not been advanced at all, so the check also
  // shows that a running fade does not keep the screen alive.
  screen.reset();
  EXPECT_TRUE(gone.expired());
  overlay->dismissActivity();
  // With the container expired, present returns before it adds the panel, so the panel stays
  // without a parent.
  overlay->presentActivityWithLabel("Again");
  EXPECT_EQ(overlay->view->superviewPointer(), nullptr);
}

}  // namespace
}  // namespace zv
