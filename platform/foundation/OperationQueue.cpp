#include "platform/foundation/OperationQueue.h"

#include <pthread.h>

#include <new>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/foundation/Activity.h"

namespace platform {
namespace {

// A queue with no maximum set runs this many operations at once; past it,
// operations wait for a free worker. Its operations are mostly downloads
// that hold their worker until the reply is in, and a server is asked at
// most six things at once anyway, as a device's connections to one host
// are: a start of the app queued some twenty tab icons and got a thread
// for each, at half a millisecond of CPU a thread on a virtual machine.
constexpr int kUnlimitedThreadCap = 6;

thread_local const Operation* runningHere = nullptr;

// The queue whose work loop runs on this thread, if any.
thread_local const void* queueHere = nullptr;

// Worker threads shared by every queue of the process. Starting a thread
// took a seventh of a cold start when the main thread did it for each
// queue's first work, and the app makes its queues again on every reload;
// so a queue borrows a parked thread, a thread of the pool's own starts any
// new one, and a queue that goes gives its threads back.
class WorkerPool {
 public:
  static WorkerPool& shared() {
    // Never destroyed: parked threads may still wait on it as the process exits.
    static WorkerPool* const pool = [] {
      auto* made = new WorkerPool;
      pthread_atfork(nullptr, nullptr, [] { shared().forgetThreadsAfterFork(); });
      return made;
    }();
    return *pool;
  }

  // Runs job on a worker thread, at once when one is parked. Only the first
  // of a burst wakes a parked thread; each thread that takes a job wakes the
  // next one while jobs wait (see serve). Waking a thread is a system call
  // that costs the waker far more than queueing, and a burst comes from the
  // main thread (a screen starting its pictures), which should not pay for it.
  void run(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (jobs_.size() == 1) parked_wake_.notify_one();
    // More jobs waiting than threads parked or on their way: the starter makes one more.
    if (jobs_.size() <= static_cast<std::size_t>(parked_ + wanted_)) return;
    ++wanted_;
    if (!starterStarted_) {
      starterStarted_ = true;
      std::thread([this] { startThreads(); }).detach();
    }
    starter_wake_.notify_one();
  }

 private:
  // Threads beyond this many parked ones end instead of waiting.
  static constexpr int kMaxParked = 16;

  void startThreads() {
    // Named, so that a profile tells the pool's threads (the durable writes
    // among them) from the main thread, whose name they would share.
    pthread_setname_np(pthread_self(), "zv-starter");
    std::unique_lock lock(mutex_);
    while (true) {
      starter_wake_.wait(lock, [&] { return wanted_ > 0; });
      --wanted_;
      lock.unlock();
      std::thread([this] { serve(); }).detach();
      lock.lock();
    }
  }

  void serve() {
    pthread_setname_np(pthread_self(), "zv-worker");
    std::unique_lock lock(mutex_);
    while (true) {
      if (jobs_.empty()) {
        if (parked_ >= kMaxParked) return;
        ++parked_;
        parked_wake_.wait(lock, [&] { return !jobs_.empty(); });
        --parked_;
      }
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      if (!jobs_.empty() && parked_ > 0) parked_wake_.notify_one();
      lock.unlock();
      job();
      job = nullptr;  // its captures go before the thread parks
      lock.lock();
    }
  }

  // A forked child has none of its parent's threads (a test forks an app to
  // end it at a chosen moment): counting them parked would leave its jobs
  // waiting for good, so the child starts threads of its own.
  void forgetThreadsAfterFork() {
    new (&mutex_) std::mutex;
    new (&parked_wake_) std::condition_variable;
    new (&starter_wake_) std::condition_variable;
    parked_ = 0;
    wanted_ = 0;
    starterStarted_ = false;
  }

  std::mutex mutex_;
  std::condition_variable parked_wake_;
  std::condition_variable starter_wake_;
  std::deque<std::function<void()>> jobs_;
  int parked_ = 0;
  int wanted_ = 0;
  bool starterStarted_ = false;
};

}  // namespace

void runOnWorkerThread(std::function<void()> job) { WorkerPool::shared().run(std::move(job)); }

const Operation* Operation::current() { return runningHere; }

struct OperationQueue::State {
  mutable std::mutex mutex;
  std::condition_variable settled;  // waiters: something finished
  std::condition_variable left;     // the destructor: a worker went back to the pool
  std::deque<std::shared_ptr<Operation>> queued;
  std::vector<std::shared_ptr<Operation>> running;
  // Pool threads lent to this queue and not yet given back.
  int workers = 0;
  int idleWorkers = 0;
  int maxConcurrent = kDefaultMaxConcurrentOperationCount;
  bool suspended = false;
  bool stopping = false;
  std::string name;
  // What this queue has counted as work under way (activity): the running
  // operations and, unless suspended, the queued ones, which will start.
  long counted = 0;

  // Called with the lock held after every change to the three.
  void recount() {
    long now = static_cast<long>(running.size()) + (suspended || stopping ? 0 : static_cast<long>(queued.size()));
    if (now != counted) activity::adjust(now - counted);
    counted = now;
  }

  int width() const { return maxConcurrent < 0 ? kUnlimitedThreadCap : std::max(1, maxConcurrent); }

  bool canStart() const {
    return !suspended && !queued.empty() && static_cast<int>(running.size()) < width();
  }

  // Called with the lock held. A new worker counts as idle from the start,
  // so a burst of additions does not start a thread each.
  void spawnIfNeeded(const std::shared_ptr<State>& self) {
    if (suspended || stopping) return;
    int wanted = std::min<int>(static_cast<int>(queued.size()), width() - static_cast<int>(running.size()));
    while (idleWorkers < wanted && workers < width()) {
      ++idleWorkers;
      ++workers;
      WorkerPool::shared().run([self] { self->work(); });
    }
  }

  void work() {
    queueHere = this;
    std::unique_lock lock(mutex);
    while (true) {
      // With nothing to start the worker goes back to the pool rather than
      // wait for this queue's next operation: the app keeps a dozen queues,
      // and each held its own idle threads, so a start made a thread for
      // every queue that ever had work (half a millisecond of CPU each on a
      // virtual machine) where a few shared ones would do.
      --idleWorkers;
      if (stopping || !canStart()) {
        --workers;
        queueHere = nullptr;
        left.notify_all();
        return;
      }
      auto op = std::move(queued.front());
      queued.pop_front();
      if (!op->isCancelled()) {
        running.push_back(op);
        op->executing_ = true;
        recount();
        lock.unlock();
        runningHere = op.get();
        op->main();
        runningHere = nullptr;
        lock.lock();
        op->executing_ = false;
        std::erase(running, op);
      }
      recount();
      op->finished_ = true;
      lock.unlock();
      op.reset();  // the operation's captures are released off the lock
      lock.lock();
      ++idleWorkers;
      settled.notify_all();
    }
  }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() {
  std::deque<std::shared_ptr<Operation>> dropped;
  std::unique_lock lock(state_->mutex);
  for (auto& op : state_->queued) op->cancel();
  for (auto& op : state_->running) op->cancel();
  dropped.swap(state_->queued);
  state_->stopping = true;
  state_->recount();
  // The last owner may be an operation of this very queue: its own worker
  // leaves once that operation returns.
  const int own = queueHere == state_.get() ? 1 : 0;
  state_->left.wait(lock, [&] { return state_->workers <= own; });
  lock.unlock();
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  std::lock_guard lock(state_->mutex);
  state_->maxConcurrent = count < 0 ? kDefaultMaxConcurrentOperationCount : std::max(1, count);
  state_->spawnIfNeeded(state_);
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
  state_->recount();
  state_->spawnIfNeeded(state_);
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
  state_->recount();
  if (!suspended) state_->spawnIfNeeded(state_);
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
    state_->recount();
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

OperationQueue& OperationQueue::lasting(std::string name, int maxConcurrentOperationCount) {
  auto* queue = new OperationQueue;
  queue->setName(std::move(name));
  queue->setMaxConcurrentOperationCount(maxConcurrentOperationCount);
  return *queue;
}

void OperationQueue::setName(std::string name) {
  std::lock_guard lock(state_->mutex);
  state_->name = std::move(name);
}

}  // namespace platform
