#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testing/TestEnvironment.h"

namespace platform {
namespace {

double elapsed(TimePoint start) { return (RunLoop::main().now() - start).count(); }

TEST(RunLoop, PostedTasksRunInOrderIncludingTheirOwnPosts) {
  auto& loop = RunLoop::main();
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(4); });
  });
  loop.post([&] { order.push_back(2); });
  loop.post([&] { order.push_back(3); });
  EXPECT_EQ(loop.runUntilIdle(), 4u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST(RunLoop, PostAfterWaitsForTheClockAndCancelStopsIt) {
  auto& loop = RunLoop::main();
  std::vector<std::string> fired;
  loop.postAfter(Duration(2), [&] { fired.push_back("two"); });
  loop.postAfter(Duration(1), [&] { fired.push_back("one"); });
  TaskId three = loop.postAfter(Duration(3), [&] { fired.push_back("three"); });
  EXPECT_TRUE(loop.cancel(three));
  EXPECT_FALSE(loop.cancel(three));
  EXPECT_EQ(loop.pendingTimerCount(), 2u);

  loop.runUntilIdle();
  EXPECT_TRUE(fired.empty());
  loop.advance(Duration(1.5));
  EXPECT_EQ(fired, (std::vector<std::string>{"one"}));
  loop.advance(Duration(10));
  EXPECT_EQ(fired, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(RunLoop, AdvanceFiresTimersInTimeOrderIncludingTimersScheduledByTimers) {
  auto& loop = RunLoop::main();
  const TimePoint start = loop.now();
  std::vector<std::pair<std::string, double>> fired;
  auto note = [&](std::string what) { fired.emplace_back(std::move(what), elapsed(start)); };
  loop.postAfter(Duration(1), [&] {
    note("a");
    loop.post([&] { note("a's task"); });
    loop.postAfter(Duration(0.5), [&] { note("a+0.5"); });
    loop.postAfter(Duration(3), [&] { note("a+3"); });
    loop.postAfter(Duration(9), [&] { note("a+9"); });
  });
  loop.postAfter(Duration(2), [&] { note("b"); });
  loop.postAfter(Duration(5), [&] { note("at the target"); });

  loop.advance(Duration(5));
  std::vector<std::pair<std::string, double>> expected{
      {"a", 1}, {"a's task", 1}, {"a+0.5", 1.5}, {"b", 2}, {"a+3", 4}, {"at the target", 5}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(elapsed(start), 5);
  EXPECT_EQ(loop.pendingTimerCount(), 1u);
}

TEST(RunLoop, RunUntilSeesAPostFromAnotherThread) {
  auto& loop = RunLoop::main();
  bool arrived = false;
  std::thread worker([&] { loop.post([&] { arrived = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return arrived; }, Duration(10)));
  worker.join();
}

// The loop sleeps with no wake-up of its own, so each of these would hang
// (caught by the watchdog's stop) if a post or a new timer failed to wake it.
TEST(RunLoop, ASleepingLoopWakesForAPostAndForATimerAddedMeanwhile) {
  RunLoop loop;  // on the system clock
  std::vector<std::string> seen;
  loop.postAfter(Duration(3600), [&] { seen.push_back("an hour later"); });
  std::atomic<bool> finished{false};
  std::thread later;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    loop.post([&] {
      seen.push_back("post");
      // Added while the loop sleeps towards the hour-long timer.
      later = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.postAfter(Duration(0.02), [&] {
          seen.push_back("timer");
          loop.stop();
        });
      });
    });
  });
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loop.stop();
  });
  loop.run();
  finished = true;
  other.join();
  watchdog.join();
  if (later.joinable()) later.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"post", "timer"}));
}

TEST(RunLoop, RunForRunsPostsAndTimersThenReturns) {
  RunLoop loop;
  std::vector<std::string> seen;
  loop.postAfter(Duration(0.05), [&] { seen.push_back("timer"); });
  loop.postAfter(Duration(3600), [&] { seen.push_back("too late"); });
  std::thread other([&] { loop.post([&] { seen.push_back("post"); }); });
  loop.runFor(Duration(0.3));
  other.join();
  // Both ran, in either order: a loaded machine can start the other thread
  // after the timer is due.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"post", "timer"}));
}

TEST(RunLoop, RunUntilGivesUpAfterTheRealTimeout) {
  auto& loop = RunLoop::main();
  // The manual clock does not move by waiting, so this timer stays pending.
  bool fired = false;
  loop.postAfter(Duration(0.01), [&] { fired = true; });
  EXPECT_FALSE(loop.runUntil([&] { return fired; }, Duration(0.05)));

  // Nor does a task that keeps reposting itself hold runUntil past its time.
  std::function<void()> again = [&] { loop.post(again); };
  loop.post(again);
  EXPECT_FALSE(loop.runUntil([] { return false; }, Duration(0.05)));
}

TEST(RunLoop, ResetDropsPendingWork) {
  auto& loop = RunLoop::main();
  bool ran = false;
  loop.post([&] { ran = true; });
  loop.postAfter(Duration(1), [&] { ran = true; });
  loop.reset(zvtest::manualClock());
  loop.advance(Duration(5));
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

}  // namespace
}  // namespace platform
