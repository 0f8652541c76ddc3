#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// "Unlimited" still needs a bound on threads; past it, operations wait for a
// free worker.
constexpr int kUnlimitedThreadCap = 64;

thread_local const Operation* runningHere = nullptr;

}  // namespace

const Operation* Operation::current() { return runningHere; }

struct OperationQueue::State {
  mutable std::mutex mutex;
  std::condition_variable wake;     // workers: work to do, or stop
  std::condition_variable settled;  // waiters: something finished
  std::deque<std::shared_ptr<Operation>> queued;
  std::vector<std::shared_ptr<Operation>> running;
  std::vector<std::thread> workers;
  int idleWorkers = 0;
  int maxConcurrent = kDefaultMaxConcurrentOperationCount;
  bool suspended = false;
  bool stopping = false;
  std::string name;

  int width() const { return maxConcurrent < 0 ? kUnlimitedThreadCap : std::max(1, maxConcurrent); }

  bool canStart() const {
    return !suspended && !queued.empty() && static_cast<int>(running.size()) < width();
  }

  // Called with the lock held. A new worker counts as idle from the start,
  // so a burst of additions does not start a thread each.
  void spawnIfNeeded(const std::shared_ptr<State>& self) {
    if (suspended || stopping) return;
    int wanted = std::min<int>(static_cast<int>(queued.size()), width() - static_cast<int>(running.size()));
    while (idleWorkers < wanted && static_cast<int>(workers.size()) < width()) {
      ++idleWorkers;
      workers.emplace_back([self] { self->work(); });
    }
  }

  void work() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return stopping || canStart(); });
      --idleWorkers;
      if (stopping) return;
      auto op = std::move(queued.front());
      queued.pop_front();
      if (!op->isCancelled()) {
        running.push_back(op);
        op->executing_ = true;
        lock.unlock();
        runningHere = op.get();
        op->main();
        runningHere = nullptr;
        lock.lock();
        op->executing_ = false;
        std::erase(running, op);
      }
      op->finished_ = true;
      lock.unlock();
      op.reset();  // the operation's captures are released off the lock
      lock.lock();
      ++idleWorkers;
      settled.notify_all();
      if (canStart()) wake.notify_one();
    }
  }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() {
  std::vector<std::thread> workers;
  std::deque<std::shared_ptr<Operation>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    for (auto& op : state_->queued) op->cancel();
    for (auto& op : state_->running) op->cancel();
    dropped.swap(state_->queued);
    state_->stopping = true;
    workers.swap(state_->workers);
  }
  state_->wake.notify_all();
  for (auto& w : workers) {
    // The last owner may be an operation of this very queue.
    if (w.get_id() == std::this_thread::get_id()) w.detach();
    else w.join();
  }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  std::lock_guard lock(state_->mutex);
  state_->maxConcurrent = count < 0 ? kDefaultMaxConcurrentOperationCount : std::max(1, count);
  state_->spawnIfNeeded(state_);
  state_->wake.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->maxConcurrent;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
  if (!op || op->isFinished() || op->isExecuting()) return;
  std::lock_guard lock(state_->mutex);
  if (state_->stopping) return;
  state_->queued.push_back(std::move(op));
  state_->spawnIfNeeded(state_);
  state_->wake.notify_one();
}

void OperationQueue::addOperationWithBlock(std::function<void()> fn) {
  addOperation(std::make_shared<BlockOperation>([fn = std::move(fn)](Operation&) {
    if (fn) fn();
  }));
}

void OperationQueue::setSuspended(bool suspended) {
  std::lock_guard lock(state_->mutex);
  if (state_->suspended == suspended) return;
  state_->suspended = suspended;
  if (!suspended) {
    state_->spawnIfNeeded(state_);
    state_->wake.notify_all();
  }
}

bool OperationQueue::isSuspended() const {
  std::lock_guard lock(state_->mutex);
  return state_->suspended;
}

void OperationQueue::cancelAllOperations() {
  std::deque<std::shared_ptr<Operation>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    for (auto& op : state_->running) op->cancel();
    for (auto& op : state_->queued) {
      op->cancel();
      op->finished_ = true;
    }
    dropped.swap(state_->queued);
  }
  state_->settled.notify_all();
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->queued.size() + state_->running.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(state_->mutex);
  state_->settled.wait(lock, [&] {
    return state_->running.empty() && (state_->queued.empty() || state_->suspended);
  });
}

void OperationQueue::setName(std::string name) {
  std::lock_guard lock(state_->mutex);
  state_->name = std::move(name);
}

}  // namespace platform
