/*
 * Turns simulated taps and pans into states and calls of the action. Both do nothing unless the
 * recognizer is enabled and attached, then go through step, which stores state and point first so
 * that the action can read them.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform {

GestureRecognizer::GestureRecognizer(std::function<void(GestureRecognizer&)> a) : action(std::move(a)) {}

GestureRecognizer::~GestureRecognizer() = default;

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertPointFrom(windowPoint_, nullptr) : windowPoint_;
}

bool GestureRecognizer::shouldReceiveTouch(View& touched) {
  if (!enabled || !view_) return false;
  // A delegate that is gone counts as consent.
  if (auto d = delegate.lock()) return d->gestureRecognizerShouldReceiveTouch(*this, touched);
  return true;
}

void GestureRecognizer::step(GestureRecognizerState state, Point windowPoint) {
  state_ = state;
  windowPoint_ = windowPoint;
  // The action may drop the view (and with it this recognizer's owner).
  if (action) {
    // Runs a copy, so the callable outlives a change to action made from within it.
    auto run = action;
    run(*this);
  }
}

void TapGestureRecognizer::userTap(Point windowPoint) {
  if (!enabled || !view()) return;
  step(GestureRecognizerState::Ended, windowPoint);
}

void PanGestureRecognizer::userPan(Point from, Point to, int steps) {
  if (!enabled || !view()) return;
  start_ = from;
  step(GestureRecognizerState::Began, from);
  // At least one move, which also keeps the division below from zero. Four steps from 0 to 100
  // report 25, 50, 75 and 100.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    step(GestureRecognizerState::Changed, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  step(GestureRecognizerState::Ended, to);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  if (!view) return {locationInView(nullptr).x - start_.x, locationInView(nullptr).y - start_.y};
  Point now = locationInView(view);
  Point then = view->convertPointFrom(start_, nullptr);
  return {now.x - then.x, now.y - then.y};
}

}  // namespace platform
