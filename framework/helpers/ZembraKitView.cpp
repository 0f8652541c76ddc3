/*
 * Animates and decorates views through the platform's animation calls. One-off effects change a
 * property inside an animation and pass the caller's callback on as its completion. Endless spins
 * and pulses are chains in which each completion starts the next step, and they compare a
 * generation number kept per view to learn whether they should go on. drainAway runs on a timer of
 * its own, outside that scheme.
 */
#include "framework/helpers/ZembraKitView.h"

#include <cmath>
#include <map>
#include <memory>

#include "platform/foundation/Timer.h"

namespace zv {
namespace {

using platform::View;

// Gives nullptr for a view that no shared_ptr owns; callers that need the view to outlive the call
// test for that.
std::shared_ptr<View> sharedView(View& view) { return std::static_pointer_cast<View>(view.weak_from_this().lock()); }

// Endless animations carry the generation they started in and stop once
// removeAllAnimations has moved it on; views that are gone drop out.
using Generations = std::map<std::weak_ptr<platform::Responder>, unsigned, std::owner_less<>>;
Generations& generations() {
  static Generations table;
  return table;
}

// Entries of destroyed views are cleared on each lookup, which keeps the table from growing. A
// view without an entry is in generation 0, so an entry is needed only once its animations have
// been removed.
unsigned generationOf(const std::weak_ptr<platform::Responder>& view) {
  auto& table = generations();
  std::erase_if(table, [](const auto& entry) { return entry.first.expired(); });
  auto at = table.find(view);
  return at == table.end() ? 0 : at->second;
}

// An absent callback becomes an empty function, so that no completion tries to call it. The flag
// passed to completions is ignored: the callback runs whichever value it has.
std::function<void(bool)> finished(ZembraKitView::Callback callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](bool) { callback(); };
}

void spinStep(std::weak_ptr<View> weak, double seconds, double step, unsigned generation) {
  auto view = weak.lock();
  if (!view || generationOf(weak) != generation) return;
  // Each step turns the view by step in a quarter of the time and then queues the next. The
  // completion holds only a weak pointer, so an endless spin does not keep its view alive.
  View::animate(
      seconds / 4, [&] { view->transform = view->transform.rotated(step); },
      [weak, seconds, step, generation](bool) { spinStep(weak, seconds, step, generation); });
}

// The spin takes the view's current generation, so one started after removeAllAnimations runs
// normally while older ones end at their next step.
void spin(View& view, double secondsPerTurn, double step) {
  auto shared = sharedView(view);
  if (!shared) return;
  spinStep(shared, secondsPerTurn, step, generationOf(shared));
}

void pulseStep(std::weak_ptr<View> weak, double duration, bool continuously, unsigned generation) {
  auto view = weak.lock();
  if (!view) return;
  // One pulse fades to 0.3 in the first half and back to 1.0 in the second. The generation is
  // looked at only after the second half, so a stopped pulse ends at full alpha and never stays
  // dimmed.
  View::animate(
      duration / 2, [&] { view->alpha = 0.3; },
      [weak, duration, continuously, generation](bool) {
        auto view = weak.lock();
        if (!view) return;
        View::animate(
            duration / 2, [&] { view->alpha = 1.0; },
            [weak, duration, continuously, generation](bool) {
              if (continuously && generationOf(weak) == generation) pulseStep(weak, duration, true, generation);
            });
      });
}

}  // namespace

void ZembraKitView::moveTo(View& view, platform::Point point, double duration, unsigned options, Callback callback) {
  // The stand-in's animations have no curves or timing to choose.
  (void)options;
  View::animate(
      duration,
      [&] {
        // The frame is read for its size only, so the move changes the origin and leaves width and
        // height as they are.
        platform::Rect frame = view.frame();
        view.setFrame(platform::Rect(point.x, point.y, frame.width(), frame.height()));
      },
      finished(std::move(callback)));
}

void ZembraKitView::raceTo(View& view, platform::Point point, bool snapBack, Callback callback) {
  platform::Point target = point;
  if (snapBack) {
    // Overshoots by 10 points in the direction of travel. Going from x = 100 to 200, the view runs
    // to 210 and then back to 200. Differences under one point are cut to 0, so an axis that
    // hardly moves does not bounce.
    auto beyond = [](double difference) {
      double whole = std::trunc(difference);
      return whole < 0 ? -10.0 : whole > 0 ? 10.0 : 0.0;
    };
    target.x += beyond(point.x - view.frame().x());
    target.y += beyond(point.y - view.frame().y());
  }
  if (!snapBack) {
    moveTo(view, target, 0.3, kAnimationOptionLayoutSubviews, std::move(callback));
    return;
  }
  // The view stays alive until it has snapped back, as it would while animating.
  auto keep = sharedView(view);
  // The caller's callback is handed to the second move, so it runs after the snap back and not at
  // the overshoot.
  moveTo(view, target, 0.3, kAnimationOptionLayoutSubviews, [keep, point, callback = std::move(callback)] {
    if (keep)
      moveTo(*keep, point, 0.1, kAnimationOptionLayoutSubviews | kAnimationOptionAllowUserInteraction, callback);
  });
}

void ZembraKitView::rotate(View& view, int degrees, double seconds, Callback callback) {
  // Degrees become radians, 90 giving pi / 2, and the turn is added to the present transform
  // instead of replacing it.
  View::animate(
      seconds, [&] { view.transform = view.transform.rotated(degrees * M_PI / 180); }, finished(std::move(callback)));
}

// The factors multiply what is already there: scaling by 2 twice leaves the view at 4 times its
// size.
void ZembraKitView::scale(View& view, double seconds, double x, double y, Callback callback) {
  View::animate(
      seconds, [&] { view.transform = view.transform.scaled(x, y); }, finished(std::move(callback)));
}

void ZembraKitView::spinClockwise(View& view, double secondsPerTurn) { spin(view, secondsPerTurn, M_PI / 2); }

// Three quarters of a turn ends in the same position as one quarter turn backwards.
void ZembraKitView::spinCounterClockwise(View& view, double secondsPerTurn) {
  spin(view, secondsPerTurn, 3 * M_PI / 2);
}

void ZembraKitView::curlDown(View& view, double duration) {
  View::transition(sharedView(view), duration, [&] { view.alpha = 1.0; });
}

void ZembraKitView::curlUpAndAway(View& view, double duration) {
  View::transition(sharedView(view), duration, [&] { view.alpha = 0.0; });
}

void ZembraKitView::drainAway(View& view, double duration) {
  auto keep = sharedView(view);
  if (!keep) return;
  // The tag serves as the step counter, so a tag the view had before is lost, and code that finds
  // views by tag must not rely on it from here on.
  keep->tag = 20;
  // The timer holds the view until its last step has taken it away.
  platform::Timer::scheduledTimer(platform::Duration(duration / 50), true, [keep](platform::Timer& timer) {
    // The timer fires every duration / 50 and the twentieth step removes the view: a duration of 5
    // means steps of 0.1 seconds and about 2 seconds in all. By then the view has turned 20 *
    // 0.314 = 6.28, one full turn, and shrunk to about 0.12 of its size.
    keep->transform = keep->transform.scaled(0.9, 0.9).rotated(0.314);
    keep->alpha *= 0.98;
    keep->tag -= 1;
    if (keep->tag < 1) {
      // The repeating timer's closure owns the view, so it has to be stopped here for the view to
      // be released.
      timer.invalidate();
      keep->removeFromSuperview();
    }
  });
}

void ZembraKitView::changeAlpha(View& view, double alpha, double seconds) {
  View::animate(seconds, [&] { view.alpha = alpha; });
}

void ZembraKitView::pulse(View& view, double duration, bool continuously) {
  auto shared = sharedView(view);
  if (!shared) return;
  pulseStep(shared, duration, continuously, generationOf(shared));
}

// Only moves the generation on. A spin or pulse step already under way is not cut short by this;
// the chain ends when its completion finds the number changed.
void ZembraKitView::removeAllAnimations(View& view) {
  auto shared = view.weak_from_this();
  if (shared.expired()) return;
  unsigned next = generationOf(shared) + 1;
  generations()[shared] = next;
}

// Clipping is turned on so that the view's content is cut to the rounded corners as well.
void ZembraKitView::setRadius(View& view, double radius) {
  view.layer.cornerRadius = radius;
  view.clipsToBounds = true;
}

void ZembraKitView::setBorder(View& view, double width) {
  view.layer.borderWidth = width;
  view.clipsToBounds = true;
}

void ZembraKitView::setBorderColor(View& view, platform::Color colour) {
  view.layer.borderColor = colour;
  view.clipsToBounds = true;
}

}  // namespace zv
