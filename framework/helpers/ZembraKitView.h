// One-call animations and layer styling for any view: moves (with an
// overshoot), turns, scales, endless spins, page curls, a drain-away exit,
// fades and pulses, corner radius and border. Stateless class operations on
// the view given, main thread only. Animations apply their end state at once
// and report on the run loop's clock, as every animation of the interface does.
#pragma once
#include <functional>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace zv {

class ZembraKitView {
 public:
  // Runs when an animation has finished; capture the receiver weakly.
  using Callback = std::function<void()>;

  // Animation options, as the platform numbers them.
  static constexpr unsigned kAnimationOptionLayoutSubviews = 1u << 0;
  static constexpr unsigned kAnimationOptionAllowUserInteraction = 1u << 1;

  // The frame's origin to point, size kept.
  static void moveTo(platform::View& view, platform::Point point, double duration, unsigned options,
                     Callback callback = {});
  // A move that overshoots by 10 points on each axis that moves, then snaps
  // back to point when snapBack is set.
  static void raceTo(platform::View& view, platform::Point point, bool snapBack, Callback callback = {});
  static void rotate(platform::View& view, int degrees, double seconds, Callback callback = {});
  static void scale(platform::View& view, double seconds, double x, double y, Callback callback = {});
  // Endless turning, one turn per secondsPerTurn, until removeAllAnimations
  // or the view is gone.
  static void spinClockwise(platform::View& view, double secondsPerTurn);
  static void spinCounterClockwise(platform::View& view, double secondsPerTurn);
  static void curlDown(platform::View& view, double duration);
  static void curlUpAndAway(platform::View& view, double duration);
  // Shrinks, turns and fades the view in 20 steps over 0.4 x duration, then
  // removes it from its superview. Uses the view's tag to count the steps.
  static void drainAway(platform::View& view, double duration);
  static void changeAlpha(platform::View& view, double alpha, double seconds);
  // To alpha 0.3 and back over duration; again and again when continuously.
  static void pulse(platform::View& view, double duration, bool continuously);
  // Ends the view's spins and continuous pulses.
  static void removeAllAnimations(platform::View& view);

  // Layer styling; each also clips the view's content to its bounds.
  static void setRadius(platform::View& view, double radius);
  static void setBorder(platform::View& view, double width);
  static void setBorderColor(platform::View& view, platform::Color colour);
};

}  // namespace zv
