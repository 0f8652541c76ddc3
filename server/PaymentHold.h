// A payment imitation's hold: while it is on, a charging step that has
// charged waits before answering until it is released (at most half a
// minute), as a slow service would, so a test can act while the app waits.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zvserver {

class PaymentHold {
 public:
  void set(bool hold) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = hold;
    }
    changed_.notify_all();
  }
  // Called on the server's thread, with no other lock held.
  void waitWhileHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
};

}  // namespace zvserver
