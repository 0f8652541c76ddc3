#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Settle.h"

namespace platform {
namespace {

// The main loop and its thread, read without the loop's lock: every view
// call asks whether it runs on the main thread, and the lock was a fifth of
// scrolling a list.
std::atomic<const RunLoop*> mainLoopSeen{nullptr};
std::atomic<std::thread::id> mainLoopThread;

}  // namespace

// Declared where isMainThread is defined, its only caller.
bool mainLoopRunsOnThisThread() {
  RunLoop::main();
  return mainLoopThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

RunLoop& RunLoop::main() {
  static RunLoop loop;
  static const bool seen = [] {
    mainLoopThread.store(loop.thread_, std::memory_order_release);
    mainLoopSeen.store(&loop, std::memory_order_release);
    return true;
  }();
  (void)seen;
  return loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<SystemClock>()), thread_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
  // A task left behind may hold the last reference to an object whose
  // destructor posts to this loop (an image operation settling its relay):
  // the main loop is destroyed at the process's exit with such tasks queued.
  // What those posts add is dropped as well, not left in a queue no one frees.
  for (;;) {
    Queued dropped;
    {
      std::lock_guard lock(mutex_);
      dropped = takeQueued();
    }
    if (dropped.empty()) return;
  }
}

RunLoop::Queued RunLoop::takeQueued() {
  Queued taken;
  taken.tasks.swap(tasks_);
  taken.timers.swap(timers_);
  timerIndex_.clear();
  return taken;
}

void RunLoop::reset(std::shared_ptr<Clock> clock) {
  Queued dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = takeQueued();
    clock_ = clock ? std::move(clock) : std::make_shared<SystemClock>();
    stopped_ = false;
    thread_ = std::this_thread::get_id();
    if (this == mainLoopSeen.load(std::memory_order_acquire)) mainLoopThread.store(thread_, std::memory_order_release);
  }
  // Dropped tasks are destroyed outside the lock: their captures may post.
}

void RunLoop::adoptCurrentThread() {
  std::lock_guard lock(mutex_);
  thread_ = std::this_thread::get_id();
  if (this == mainLoopSeen.load(std::memory_order_acquire)) mainLoopThread.store(thread_, std::memory_order_release);
}

bool RunLoop::isCurrentThread() const {
  std::lock_guard lock(mutex_);
  return thread_ == std::this_thread::get_id();
}

Clock& RunLoop::clock() const {
  std::lock_guard lock(mutex_);
  return *clock_;
}

std::shared_ptr<Clock> RunLoop::clockPtr() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

TimePoint RunLoop::now() const { return clockPtr()->now(); }

void RunLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(fn));
  }
  wake_.notify_all();
}

TaskId RunLoop::postAfter(Duration delay, std::function<void()> fn) {
  TaskId id;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    auto key = std::make_pair(clock_->now() + delay, id);
    timers_.emplace(key, std::move(fn));
    timerIndex_[id] = key;
    ++timersAdded_;
  }
  wake_.notify_all();
  return id;
}

bool RunLoop::cancel(TaskId id) {
  std::function<void()> dropped;
  std::lock_guard lock(mutex_);
  auto it = timerIndex_.find(id);
  if (it == timerIndex_.end()) return false;
  auto t = timers_.find(it->second);
  if (t != timers_.end()) {
    dropped = std::move(t->second);
    timers_.erase(t);
  }
  timerIndex_.erase(it);
  return true;
}

bool RunLoop::popDueTimer(TimePoint limit, std::function<void()>& fn) {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return false;
  auto it = timers_.begin();
  if (it->first.first > limit) return false;
  fn = std::move(it->second);
  timerIndex_.erase(it->first.second);
  timers_.erase(it);
  return true;
}

std::optional<TimePoint> RunLoop::nextTimerTime() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

bool RunLoop::runOneReady() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    if (!tasks_.empty()) {
      fn = std::move(tasks_.front());
      tasks_.pop_front();
    }
  }
  if (!fn && !popDueTimer(now(), fn)) return false;
  if (fn) fn();
  return true;
}

std::size_t RunLoop::runUntilIdle() {
  std::size_t count = 0;
  while (runOneReady()) ++count;
  return count;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, Duration realTimeout) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(realTimeout);
  while (true) {
    // The deadline holds even while tasks keep coming (one that reposts itself).
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      if (!runOneReady()) break;
    }
    if (pred()) return true;
    auto realNow = std::chrono::steady_clock::now();
    if (realNow >= deadline) return false;
    auto wait = deadline - realNow;
    auto clock = clockPtr();
    if (!clock->isManual()) {
      if (auto next = nextTimerTime()) {
        auto untilTimer = std::chrono::duration_cast<std::chrono::steady_clock::duration>(*next - clock->now());
        if (untilTimer < wait) wait = std::max(untilTimer, std::chrono::steady_clock::duration::zero());
      }
    }
    // Short slices keep a predicate that reads other threads' state live.
    wait = std::min<std::chrono::steady_clock::duration>(wait, std::chrono::milliseconds(20));
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
  }
}

void RunLoop::advance(Duration d) {
  auto manual = std::dynamic_pointer_cast<ManualClock>(clockPtr());
  if (!manual) return;
  runUntilIdle();
  const TimePoint target = manual->now() + d;
  while (true) {
    auto next = nextTimerTime();
    if (!next || *next > target) break;
    manual->moveOnTo(*next);
    std::function<void()> fn;
    if (popDueTimer(manual->now(), fn) && fn) fn();
    runUntilIdle();
  }
  manual->moveOnTo(target);
  runUntilIdle();
}

void RunLoop::sleep(std::unique_lock<std::mutex>& lock,
                    std::optional<std::chrono::steady_clock::time_point> deadline, bool wakeOnStop) {
  using steady = std::chrono::steady_clock;
  auto until = deadline;
  // A manual clock's timers fire only through advance(): only posts wake it.
  if (!timers_.empty() && !clock_->isManual()) {
    auto untilTimer =
        std::chrono::duration_cast<steady::duration>(timers_.begin()->first.first - clock_->now());
    auto due = steady::now() + std::max(untilTimer, steady::duration::zero());
    if (!until || due < *until) until = due;
  }
  // A timer added meanwhile may fall due before the one slept for.
  std::uint64_t timersSeen = timersAdded_;
  auto woken = [&] { return (wakeOnStop && stopped_) || !tasks_.empty() || timersAdded_ != timersSeen; };
  if (until)
    wake_.wait_until(lock, *until, woken);
  else
    wake_.wait(lock, woken);
}

void RunLoop::runFor(Duration realTime) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::max(realTime, Duration(0)));
  while (true) {
    while (std::chrono::steady_clock::now() < deadline && runOneReady()) {
    }
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return;
    if (!tasks_.empty()) continue;
    sleep(lock, deadline, false);
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  while (true) {
    runUntilIdle();
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (!tasks_.empty()) continue;
    sleep(lock, std::nullopt, true);
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

std::size_t RunLoop::pendingTimerCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

}  // namespace platform

namespace platform::activity {
namespace {

// Constant-initialised: workers and the network thread may count before and
// after any static of ours is made or gone.
std::atomic<long> underWay{0};

}  // namespace

void adjust(long delta) { underWay.fetch_add(delta, std::memory_order_acq_rel); }

std::size_t pending() {
  long n = underWay.load(std::memory_order_acquire);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace platform::activity

namespace platform {

TimePoint SkippingClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) +
         Duration(skipped_.load(std::memory_order_acquire));
}

void SkippingClock::skipTo(TimePoint t) {
  Duration ahead = t - now();
  if (ahead > Duration(0)) skipped_.fetch_add(ahead.count(), std::memory_order_acq_rel);
}

namespace {

// How far a skip moves the clock at a time while timers are pending: the
// loop keeps no public list of when they fall due, and a millisecond late
// is sooner than a real-time wait fires one.
constexpr Duration kSkipStep{0.001};
// How long a wait for work under way sleeps before looking again, for work
// that ends without posting to the main loop.
constexpr Duration kLookAgain{0.01};

// Moves the loop's clock on to t; false when its clock cannot be moved.
bool skipTo(Clock& clock, TimePoint t) {
  if (auto* manual = dynamic_cast<ManualClock*>(&clock)) {
    manual->moveOnTo(t);
    return true;
  }
  if (auto* skipping = dynamic_cast<SkippingClock*>(&clock)) {
    skipping->skipTo(t);
    return true;
  }
  return false;
}

}  // namespace

bool settle(Duration span, const std::function<bool()>& until) {
  using steady = std::chrono::steady_clock;
  auto& loop = RunLoop::main();
  auto clock = loop.clockPtr();
  span = std::max(span, Duration(0));
  const TimePoint end = clock->now() + span;
  const auto realEnd = steady::now() + std::chrono::duration_cast<steady::duration>(span);
  // until() may act (a tap that finds its button presses it): once it has
  // held it is not asked again.
  bool met = false;
  auto holds = [&] { return until && (met || (met = until())); };
  auto ended = [&] { return !until || holds(); };
  bool ask = true;  // whether until() may have changed: something ran
  while (true) {
    if (loop.runUntilIdle() > 0) ask = true;
    if (ask && holds()) return true;
    ask = false;
    if (clock->now() >= end || steady::now() >= realEnd) return ended();
    // Work elsewhere counts itself out only after posting its result, so a
    // count of none read before the tasks means nothing more is coming.
    if (activity::pending() == 0) {
      if (loop.runUntilIdle() > 0) {
        ask = true;
        continue;
      }
      if (loop.pendingTimerCount() == 0) {
        if (skipTo(*clock, end)) return ended();
      } else if (skipTo(*clock, std::min(end, clock->now() + kSkipStep))) {
        continue;
      }
    }
    // Something is under way (or the clock cannot be moved): real time.
    auto left = std::chrono::duration_cast<Duration>(realEnd - steady::now());
    if (loop.runUntil(holds, std::min(kLookAgain, std::max(left, Duration(0))))) return true;
    ask = true;
  }
}

}  // namespace platform
