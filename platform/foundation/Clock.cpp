/*
 * Supplies the current time from the system clock, or from a stored value that a mutex lets one
 * thread move while others read it.
 */
#include "platform/foundation/Clock.h"

namespace platform {

TimePoint SystemClock::now() const {
  // Duration counts in double, so fractions of a second survive the cast.
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

ManualClock::ManualClock() : now_(timePointFromSeconds(1767268800.0)) {}
ManualClock::ManualClock(TimePoint start) : now_(start) {}

TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::set(TimePoint t) {
  std::lock_guard lock(mutex_);
  now_ = t;
}

void ManualClock::advance(Duration d) {
  std::lock_guard lock(mutex_);
  now_ += d;
}

void ManualClock::moveOnTo(TimePoint t) {
  // One lock spans test and assignment, so no other thread's later time is overwritten in between.
  std::lock_guard lock(mutex_);
  if (t > now_) now_ = t;
}

double secondsSince1970(TimePoint t) { return t.time_since_epoch().count(); }

TimePoint timePointFromSeconds(double s) { return TimePoint(Duration(s)); }

}  // namespace platform
