#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Activity.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Settle.h"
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

// A test that plays out a server's time-out moves the clock from a thread of
// its own, possibly while the main loop is inside advance(): the advance
// must end where the clock then is, never take it back under the timers
// already set after the jump.
TEST(RunLoop, AdvanceNeverTakesBackTimeAnotherThreadMovedOn) {
  auto& loop = RunLoop::main();
  auto clock = std::dynamic_pointer_cast<ManualClock>(loop.clockPtr());
  ASSERT_NE(clock, nullptr);
  const TimePoint start = loop.now();
  bool faded = false;
  loop.postAfter(Duration(0.5), [&] {
    std::thread([&] { clock->advance(Duration(1.5)); }).join();
    loop.postAfter(Duration(1.0), [&] { faded = true; });  // due at 3.0
  });
  loop.advance(Duration(1.0));
  EXPECT_EQ(elapsed(start), 2.0);
  loop.advance(Duration(1.0));
  EXPECT_TRUE(faded);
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

// A dropped task's capture may post from its destructor, as an image
// operation does when its last owner goes; the main loop drops such tasks
// at the process's exit, and what they post must be freed with them (the
// leak checker fails the binary otherwise).
TEST(RunLoop, TasksPostedWhileTheLoopIsDestroyedAreFreedToo) {
  struct PostsWhenDestroyed {
    RunLoop* loop = nullptr;
    std::shared_ptr<int> destroyed;
    ~PostsWhenDestroyed() {
      loop->post([destroyed = destroyed] { ++*destroyed; });
      loop->postAfter(Duration(1), [destroyed = destroyed] { ++*destroyed; });
    }
  };
  auto destroyed = std::make_shared<int>(0);
  {
    RunLoop loop;
    auto holder = std::make_shared<PostsWhenDestroyed>();
    holder->loop = &loop;
    holder->destroyed = destroyed;
    loop.post([holder] {});
    loop.postAfter(Duration(5), [holder = std::move(holder)] {});
  }
  // Only this test's reference is left: every task that held one was freed.
  EXPECT_EQ(destroyed.use_count(), 1);
  EXPECT_EQ(*destroyed, 0);
}

// The timers due within the span fire at once, in order, each within a
// millisecond of its instant (a timer set by a timer within two); the wait
// ends on the span's last instant and later timers wait.
TEST(Settle, FiresTheTimersDueWithinItsSpanAndEndsAtItsEnd) {
  auto& loop = RunLoop::main();
  const TimePoint start = loop.now();
  std::vector<std::pair<std::string, double>> fired;
  auto note = [&](std::string what) { fired.emplace_back(std::move(what), elapsed(start)); };
  loop.postAfter(Duration(3), [&] {
    note("3");
    loop.postAfter(Duration(1), [&] { note("3+1"); });
  });
  loop.postAfter(Duration(1), [&] { note("1"); });
  loop.postAfter(Duration(7), [&] { note("7"); });
  EXPECT_TRUE(settle(Duration(5)));
  ASSERT_EQ(fired.size(), 3u);
  const std::pair<const char*, double> expected[] = {{"1", 1.0}, {"3", 3.0}, {"3+1", 4.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fired[i].first, expected[i].first);
    EXPECT_NEAR(fired[i].second, expected[i].second, i == 2 ? 0.0025 : 0.0015) << fired[i].first;
  }
  EXPECT_NEAR(elapsed(start), 5.0, 1e-6);
  EXPECT_EQ(loop.pendingTimerCount(), 1u);
}

// The runner's clock runs in real time and skips where the app would only
// wait: a timer a minute away fires at once, at its own time on the clock.
TEST(Settle, OnTheSkippingClockATimerFiresAtOnceInsteadOfAfterItsTime) {
  auto& loop = RunLoop::main();
  loop.reset(std::make_shared<SkippingClock>());
  const TimePoint start = loop.now();
  const auto realStart = std::chrono::steady_clock::now();
  double firedAt = -1;
  loop.postAfter(Duration(60), [&] { firedAt = elapsed(start); });
  settle(Duration(90));
  EXPECT_GE(firedAt, 60.0);
  EXPECT_LT(firedAt, 61.0);
  EXPECT_GE(elapsed(start), 90.0);
  // Far from the minute that sleeping through it would take.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(30));
}

// While an operation is under way no timer is fired early, and until() ends
// the wait as soon as it holds, the clock left where it was; a condition
// that never holds ends the wait at its limit once the app has settled.
TEST(Settle, WaitsForWorkUnderWayAndStopsWhenItsConditionHolds) {
  auto& loop = RunLoop::main();
  const TimePoint start = loop.now();
  std::vector<std::string> events;
  loop.postAfter(Duration(2), [&] { events.push_back("timer"); });
  OperationQueue queue;
  queue.addOperationWithBlock([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loop.post([&] { events.push_back("result"); });
  });
  // A condition that acts when it holds (a tap finding its button) is not
  // asked again once it has held.
  int held = 0;
  EXPECT_TRUE(settle(Duration(5), [&] { return !events.empty() && ++held > 0; }));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(events, std::vector<std::string>{"result"});
  EXPECT_EQ(elapsed(start), 0.0);

  EXPECT_FALSE(settle(Duration(5), [] { return false; }));
  EXPECT_EQ(events, (std::vector<std::string>{"result", "timer"}));
  EXPECT_NEAR(elapsed(start), 5.0, 1e-6);
}

// A suspended queue's waiting operations will not start, so they keep no
// wait from settling; a running one does until it ends.
TEST(Settle, CountsTheOperationsThatWillRun) {
  OperationQueue queue;
  queue.setSuspended(true);
  queue.addOperationWithBlock([] {});
  EXPECT_EQ(activity::pending(), 0u);
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(activity::pending(), 0u);
  queue.setSuspended(true);
  queue.addOperationWithBlock([] {});
  queue.cancelAllOperations();
  queue.setSuspended(false);
  EXPECT_EQ(activity::pending(), 0u);
}

}  // namespace
}  // namespace platform
