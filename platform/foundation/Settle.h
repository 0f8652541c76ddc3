// Waiting for the app rather than for the clock: the runner's `wait` and
// the tests that need everything the app started to have ended. Defined
// beside the run loop.
#pragma once
#include <atomic>
#include <functional>

#include "platform/foundation/Clock.h"

namespace platform {

// The system clock, ahead by the time settled waits skipped: the runner's.
// Timers fire on it in real time, as on the system clock; settle() skips
// the stretches in which the app would only have waited for one.
class SkippingClock : public Clock {
 public:
  TimePoint now() const override;
  // Moves the time on to t, when t is later.
  void skipTo(TimePoint t);

 private:
  std::atomic<double> skipped_{0};  // seconds
};

// Lets up to span of the main loop's clock pass, returning as soon as
// until() holds or the app is settled: no task posted, no work under way
// off the main loop (activity: a request, a queue's operation) and no timer
// due within the span. While nothing is under way, the clock (manual or
// skipping) is moved on in steps of a millisecond, so timers due within the
// span fire at once, each within a millisecond of its instant; once settled
// it moves to the span's end. While work is under way the clock is left
// alone and the loop waits for it in real time, so no timer runs ahead of a
// reply. Never more than span of real time. Returns whether until() held
// (true without one).
bool settle(Duration span, const std::function<bool()>& until = {});

}  // namespace platform
