// The main thread's run loop: every view, screen, user-defaults write and
// record-store call happens in a task it runs. Other threads hand results
// back with post(). Time comes from an injectable Clock.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"

namespace platform {

using TaskId = std::uint64_t;

class RunLoop {
 public:
  // The process's main loop; its thread is the one that first asked for it
  // (or the last one to call adoptCurrentThread).
  static RunLoop& main();

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Installs a clock and drops every pending task and timer; tests call it
  // first so nothing leaks from one test into the next.
  void reset(std::shared_ptr<Clock> clock);
  void adoptCurrentThread();
  bool isCurrentThread() const;

  Clock& clock() const;
  std::shared_ptr<Clock> clockPtr() const;
  TimePoint now() const;

  // Thread-safe. Runs fn on this loop after the tasks already posted.
  void post(std::function<void()> fn);
  // Thread-safe. Runs fn once the clock has passed now + delay.
  TaskId postAfter(Duration delay, std::function<void()> fn);
  // True when the task was still pending.
  bool cancel(TaskId id);

  // Runs ready tasks and due timers until none is ready; returns how many ran.
  std::size_t runUntilIdle();
  // Runs tasks until pred() holds, waiting for other threads' posts (and, on
  // the system clock, for timers) for at most realTimeout of wall time.
  // pred may read other threads' state, so it is also asked every few
  // milliseconds while nothing happens: a test's wait, not an idle loop.
  bool runUntil(const std::function<bool()>& pred, Duration realTimeout);
  // Runs tasks and timers for realTime of wall time, asleep between them:
  // a post from another thread or the next timer wakes it, nothing else.
  void runFor(Duration realTime);
  // Manual clock only: moves time forward, firing each due timer at its own
  // instant, in order, with the tasks they post run in between.
  void advance(Duration d);

  // The runner's loop: runs until stop() is called.
  void run();
  void stop();

  std::size_t pendingTimerCount() const;

 private:
  struct Timed {
    TimePoint when;
    TaskId id;
    std::function<void()> fn;
  };
  bool runOneReady();
  bool popDueTimer(TimePoint limit, std::function<void()>& fn);
  std::optional<TimePoint> nextTimerTime() const;
  // Until a task is posted, a timer is added, stop() is called (when
  // wakeOnStop), the next timer falls due or deadline passes. Called with
  // the lock held.
  void sleep(std::unique_lock<std::mutex>& lock, std::optional<std::chrono::steady_clock::time_point> deadline,
             bool wakeOnStop);

  // What is queued, taken out whole so that it is destroyed outside the
  // lock (captures may post again).
  struct Queued {
    std::deque<std::function<void()>> tasks;
    std::multimap<std::pair<TimePoint, TaskId>, std::function<void()>> timers;
    bool empty() const { return tasks.empty() && timers.empty(); }
  };
  // Called with the lock held.
  Queued takeQueued();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::multimap<std::pair<TimePoint, TaskId>, std::function<void()>> timers_;
  std::map<TaskId, std::pair<TimePoint, TaskId>> timerIndex_;
  std::shared_ptr<Clock> clock_;
  std::thread::id thread_;
  TaskId nextId_ = 1;
  std::uint64_t timersAdded_ = 0;
  bool stopped_ = false;
};

}  // namespace platform
