// Where the run loop reads the time. The runner uses the system clock; tests
// use a ManualClock and move it, so timers fire without sleeping.
#pragma once
#include <chrono>
#include <mutex>

namespace platform {

using Duration = std::chrono::duration<double>;  // seconds
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual bool isManual() const { return false; }
};

class SystemClock : public Clock {
 public:
  TimePoint now() const override;
};

// Starts at a fixed instant (2026-01-01 12:00:00 UTC unless told otherwise) and
// moves only when told.
class ManualClock : public Clock {
 public:
  ManualClock();
  explicit ManualClock(TimePoint start);
  TimePoint now() const override;
  bool isManual() const override { return true; }
  void set(TimePoint t);
  void advance(Duration d);
  // Moves the time on to t, when t is later: another thread may have moved
  // it further meanwhile (a test playing out a server's time-out), and time
  // never runs back under the timers already set after it.
  void moveOnTo(TimePoint t);

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// Seconds since 1970 of a time point, and back.
double secondsSince1970(TimePoint t);
TimePoint timePointFromSeconds(double secondsSince1970);

}  // namespace platform
