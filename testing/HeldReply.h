// Plays the user waiting out a server that holds its reply, for tests whose
// requests time out on the main loop's manual clock
// (platform::setUrlTimeoutsOnTheClock): once the server has the request
// and nothing else is under way, the clock moves on by the time-out. No
// real time passes, and no other request can time out in the same move.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "testing/TestEnvironment.h"

namespace zvtest {

// Holds a server handler's reply until the test opens it (or goes: the
// destructor opens it; half a minute at most), so the order in which replies
// arrive is the test's, not the machine's.
class ReplyGate {
 public:
  ReplyGate() = default;
  ~ReplyGate() { open(); }
  ReplyGate(const ReplyGate&) = delete;
  ReplyGate& operator=(const ReplyGate&) = delete;
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // On the server's thread.
  void waitUntilOpen() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class TimeOutWhenHeld {
 public:
  // held() says whether the server has the request; read on a thread of its
  // own, as the app may wait for the reply on the main thread. underWay is
  // the work the held request alone counts (platform::activity): 2 for a
  // synchronous request made in a queue's operation.
  TimeOutWhenHeld(std::function<bool()> held, platform::Duration timeout, std::size_t underWay = 1)
      : clock_(manualClock()),
        thread_([this, held = std::move(held), timeout, underWay] {
          // Should other work never end, the clock moves anyway after a
          // while, so the test fails on what it checks instead of hanging.
          std::optional<std::chrono::steady_clock::time_point> since;
          while (!stop_) {
            if (!since && held()) since = std::chrono::steady_clock::now();
            if (since && (platform::activity::pending() == underWay || std::chrono::steady_clock::now() - *since > kPatience)) {
              clock_->advance(timeout);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~TimeOutWhenHeld() {
    stop_ = true;
    thread_.join();
  }
  TimeOutWhenHeld(const TimeOutWhenHeld&) = delete;
  TimeOutWhenHeld& operator=(const TimeOutWhenHeld&) = delete;

 private:
  std::shared_ptr<platform::ManualClock> clock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zvtest
