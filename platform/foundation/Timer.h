// A one-shot or repeating timer on the main run loop. The loop holds the
// timer while it is scheduled; invalidate() is the only way to stop a
// repeating one, as on the platform.
#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace platform {

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, std::function<void(Timer&)> fn,
                                               RunLoop& loop = RunLoop::main());
  ~Timer();

  void invalidate();
  // Runs the callback now; a one-shot timer is then invalid, a repeating one
  // keeps its schedule.
  void fire();
  bool isValid() const { return valid_; }
  Duration timeInterval() const { return interval_; }
  TimePoint fireDate() const { return fireDate_; }

 private:
  Timer(Duration interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop);
  void schedule();

  Duration interval_;
  bool repeats_;
  std::function<void(Timer&)> fn_;
  RunLoop& loop_;
  TaskId pending_ = 0;
  TimePoint fireDate_{};
  bool valid_ = true;
};

}  // namespace platform
