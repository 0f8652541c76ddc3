/*
 * Runs a callback after an interval by queueing a task on the run loop, which owns the timer
 * through that task. pending_ holds the queued task's id and is 0 when none waits, so invalidate()
 * knows what to cancel.
 */
#include "platform/foundation/Timer.h"

namespace platform {

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, std::function<void(Timer&)> fn,
                                             RunLoop& loop) {
  std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(fn), loop));
  timer->schedule();
  return timer;
}

Timer::Timer(Duration interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop)
    : interval_(interval < Duration(0.0001) && repeats ? Duration(0.0001) : interval),
      repeats_(repeats),
      fn_(std::move(fn)),
      loop_(loop) {}

Timer::~Timer() {
  if (pending_) loop_.cancel(pending_);
}

void Timer::schedule() {
  fireDate_ = loop_.now() + interval_;
  // The loop keeps the timer alive until it fires or is invalidated.
  auto self = shared_from_this();
  pending_ = loop_.postAfter(interval_, [self] {
    self->pending_ = 0;
    if (!self->valid_) return;
    // The next firing is queued before the callback runs, so invalidate() inside the callback can
    // cancel it.
    if (self->repeats_) self->schedule();
    else self->valid_ = false;
    if (self->fn_) {
      auto fn = self->fn_;
      fn(*self);
    }
  });
}

void Timer::invalidate() {
  valid_ = false;
  if (pending_) {
    loop_.cancel(pending_);
    pending_ = 0;
  }
}

void Timer::fire() {
  if (!valid_) return;
  // invalidate() may drop the loop's reference, perhaps the last; self keeps the timer alive
  // through the callback.
  auto self = shared_from_this();
  if (!repeats_) invalidate();
  auto fn = fn_;
  if (fn) fn(*self);
}

}  // namespace platform
