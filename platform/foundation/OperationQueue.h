// Work on worker threads. An operation's body runs off the main thread and
// touches no view; it hands results back with RunLoop::main().post().
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Runs job on one of the process's pooled worker threads, at once: a parked
// one, or a new one when none is free, so jobs never wait on each other. For
// work that would otherwise start a short-lived thread of its own.
void runOnWorkerThread(std::function<void()> job);

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  virtual ~Operation() = default;
  // The body; long bodies check isCancelled() and return early.
  virtual void main() = 0;
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }
  bool isExecuting() const { return executing_; }
  // The operation whose body runs on the calling thread; nullptr off a
  // queue's workers. Blocking calls inside a body (a download) watch it, so a
  // cancel ends them at once.
  static const Operation* current();

 private:
  friend class OperationQueue;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> executing_{false};
};

class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void(Operation&)> body) : body_(std::move(body)) {}
  void main() override {
    if (body_) body_(*this);
  }

 private:
  std::function<void(Operation&)> body_;
};

class OperationQueue {
 public:
  static constexpr int kDefaultMaxConcurrentOperationCount = -1;  // unlimited

  OperationQueue();
  // Cancels every operation, the running ones too (a download in a body
  // ends at once), and waits for what runs to return.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int count);  // -1: unlimited
  int maxConcurrentOperationCount() const;
  void addOperation(std::shared_ptr<Operation> op);
  void addOperationWithBlock(std::function<void()> fn);
  // Suspending keeps queued operations from starting; running ones go on.
  // Both calls are idempotent.
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // Marks every queued and running operation cancelled; queued ones never run.
  void cancelAllOperations();
  // Queued plus running.
  std::size_t operationCount() const;
  // Blocks until nothing runs and nothing is queued; on a suspended queue it
  // returns once the running ones end, since queued ones cannot start.
  void waitUntilAllOperationsAreFinished();
  void setName(std::string name);

  // A queue for the rest of the process, never destroyed: at exit its
  // workers may still run (a read, a decode, a write under way), and a
  // destructor would cancel them and wait. Hold it in a function's static.
  static OperationQueue& lasting(std::string name, int maxConcurrentOperationCount = kDefaultMaxConcurrentOperationCount);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
