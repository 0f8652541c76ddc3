#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {


// Operations that meet up: each waits until `width` of them run together (or
// every one has started), so the peak shows how many the queue let run at once.
class Meeting {
 public:
  Meeting(int width, int total) : width_(width), total_(total) {}
  void attend() {
    std::unique_lock lock(mutex_);
    ++started_;
    ++present_;
    peak_ = std::max(peak_, present_);
    cv_.notify_all();
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return present_ >= width_ || started_ == total_; });
    // Leave only after the others reached the same point, so the next
    // operation cannot be counted alongside one about to leave.
    --present_;
    cv_.notify_all();
  }
  int peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int width_, total_;
  int started_ = 0, present_ = 0, peak_ = 0;
};

TEST(OperationQueue, RunsAtMostTheMaximumAtOnce) {
  struct Case {
    int max;
    int expectedPeak;
  } cases[] = {{1, 1}, {2, 2}, {4, 4}, {OperationQueue::kDefaultMaxConcurrentOperationCount, 6}};
  const int total = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    Meeting meeting(c.expectedPeak, total);
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(c.max);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), c.max);
    for (int i = 0; i < total; ++i) queue.addOperationWithBlock([&] { meeting.attend(); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(meeting.peak(), c.expectedPeak);
    EXPECT_EQ(queue.operationCount(), 0u);
  }
}

// Workers a queue already holds wait for work; a burst wakes only the first,
// and each one that takes an operation wakes the next.
TEST(OperationQueue, ABurstOnWaitingWorkersRunsAsWideAsTheQueue) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(4);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Meeting meeting(4, 4);
    for (int i = 0; i < 4; ++i) queue.addOperationWithBlock([&] { meeting.attend(); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(meeting.peak(), 4);
  }
}

TEST(OperationQueue, WidthOneRunsInOrder) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  std::vector<int> order;
  std::mutex m;
  for (int i = 0; i < 20; ++i)
    queue.addOperationWithBlock([&, i] {
      std::lock_guard lock(m);
      order.push_back(i);
    });
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST(OperationQueue, SuspendedQueueStartsNothingUntilResumed) {
  OperationQueue queue;
  std::atomic<int> ran{0};
  queue.setSuspended(true);
  queue.setSuspended(true);
  EXPECT_TRUE(queue.isSuspended());
  for (int i = 0; i < 5; ++i) queue.addOperationWithBlock([&] { ++ran; });
  queue.waitUntilAllOperationsAreFinished();  // returns: nothing can start
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(queue.operationCount(), 5u);

  queue.setSuspended(false);
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, 5);
  EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, CancelledOperationsNeverRunTheirBodies) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  std::atomic<bool> release{false};
  std::atomic<bool> firstStarted{false};
  std::atomic<bool> firstSawCancel{false};
  std::atomic<int> laterRan{0};
  auto first = std::make_shared<BlockOperation>([&](Operation& self) {
    firstStarted = true;
    while (!release) std::this_thread::yield();
    firstSawCancel = self.isCancelled();
  });
  queue.addOperation(first);
  std::vector<std::shared_ptr<Operation>> later;
  for (int i = 0; i < 3; ++i) {
    later.push_back(std::make_shared<BlockOperation>([&](Operation&) { ++laterRan; }));
    queue.addOperation(later.back());
  }
  auto singly = std::make_shared<BlockOperation>([&](Operation&) { ++laterRan; });
  singly->cancel();
  queue.addOperation(singly);

  ASSERT_TRUE(RunLoop::main().runUntil([&] { return firstStarted.load(); }, zvtest::kPatience));
  EXPECT_EQ(queue.operationCount(), 5u);
  queue.cancelAllOperations();
  EXPECT_EQ(queue.operationCount(), 1u);  // the running one
  release = true;
  queue.waitUntilAllOperationsAreFinished();

  EXPECT_EQ(laterRan, 0);
  EXPECT_TRUE(firstSawCancel);
  for (auto& op : later) {
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isFinished());
  }
  EXPECT_TRUE(first->isFinished());
  EXPECT_FALSE(first->isExecuting());
}

TEST(OperationQueue, DestructorDropsQueuedWorkAndWaitsForRunning) {
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  auto queued = std::make_shared<BlockOperation>([&](Operation&) { ran += 10; });
  // Lets the running operation end only once the destructor has cancelled
  // the queued one, so the destructor is seen waiting for it.
  std::thread releaser([&] {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queued->isCancelled() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    release = true;
  });
  {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.addOperationWithBlock([&] {
      started = true;
      while (!release) std::this_thread::yield();
      ++ran;
    });
    queue.addOperation(queued);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return started.load(); }, zvtest::kPatience));
  }
  releaser.join();
  EXPECT_EQ(ran, 1);
}

TEST(OperationQueue, ResultsComeBackOnTheMainLoop) {
  OperationQueue queue;
  std::vector<int> results;
  std::vector<bool> onMain;
  for (int i = 0; i < 4; ++i)
    queue.addOperationWithBlock([&, i] {
      int value = i * i;
      RunLoop::main().post([&, value] {
        results.push_back(value);
        onMain.push_back(RunLoop::main().isCurrentThread());
      });
    });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return results.size() == 4; }, zvtest::kPatience));
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<int>{0, 1, 4, 9}));
  EXPECT_EQ(onMain, (std::vector<bool>(4, true)));
}

// Threads come from one pool: a queue made after another has gone runs its
// work on threads the first one gave back, and starts none.
int threadsOfThisProcess() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator()));
}

TEST(OperationQueue, ANewQueueRunsOnThreadsAnEarlierQueueGaveBack) {
  auto runTwoTogether = [](OperationQueue& queue) {
    queue.setMaxConcurrentOperationCount(2);
    Meeting both(2, 2);
    std::atomic<int> threadsSeen{0};
    for (int i = 0; i < 2; ++i)
      queue.addOperationWithBlock([&] {
        both.attend();
        threadsSeen = threadsOfThisProcess();
      });
    queue.waitUntilAllOperationsAreFinished();
    return threadsSeen.load();
  };
  {
    OperationQueue first;
    runTwoTogether(first);
  }
  const int before = threadsOfThisProcess();
  OperationQueue second;
  EXPECT_EQ(runTwoTogether(second), before);
}

// The last owner of a queue may be one of its own operations: the queue goes
// without waiting for the very worker that lets go of it.
TEST(OperationQueue, AQueueReleasedByItsOwnOperationGoesWithoutAHang) {
  auto queue = std::make_shared<OperationQueue>();
  std::atomic<bool> gone{false};
  auto held = std::make_shared<std::shared_ptr<OperationQueue>>(queue);
  queue->addOperationWithBlock([held, &gone] {
    held->reset();
    gone = true;
  });
  queue.reset();
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return gone.load(); }, zvtest::kPatience));
  // And the pool still serves the next queue.
  OperationQueue next;
  std::atomic<bool> ran{false};
  next.addOperationWithBlock([&] { ran = true; });
  next.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace platform
