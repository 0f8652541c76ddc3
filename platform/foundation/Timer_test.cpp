/*
 * Drives timers on the main loop by advancing its clock by hand, then checks when callbacks ran,
 * who keeps a timer alive and what stops it. Expected times are exact because each due timer fires
 * at its own instant.
 */
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

double sinceStart(TimePoint start) { return (RunLoop::main().now() - start).count(); }

TEST(Timer, OneShotFiresOnceAndTheLoopKeepsItAlive) {
  int fired = 0;
  std::weak_ptr<Timer> weak = Timer::scheduledTimer(Duration(2), false, [&](Timer&) { ++fired; });
  EXPECT_FALSE(weak.expired());  // nobody but the loop holds it
  RunLoop::main().advance(Duration(1.9));
  EXPECT_EQ(fired, 0);
  RunLoop::main().advance(Duration(0.1));
  EXPECT_EQ(fired, 1);
  RunLoop::main().advance(Duration(10));
  EXPECT_EQ(fired, 1);
  // The task that ran held the last reference, so the timer is gone once it has fired.
  EXPECT_TRUE(weak.expired());
}

TEST(Timer, RepeatingFiresAtEachIntervalUntilInvalidated) {
  const TimePoint start = RunLoop::main().now();
  std::vector<double> times;
  auto timer = Timer::scheduledTimer(Duration(1), true, [&](Timer& t) {
    times.push_back(sinceStart(start));
    // By the fourth call the firing for second 5 is already queued; invalidating here cancels it,
    // hence no pending timer at the end.
    if (times.size() == 4) t.invalidate();
  });
  RunLoop::main().advance(Duration(3.5));
  EXPECT_EQ(times, (std::vector<double>{1, 2, 3}));
  EXPECT_TRUE(timer->isValid());
  // Each firing sets the next date from the loop's time, so after the one at 3 it reads 4.
  EXPECT_EQ((timer->fireDate() - start).count(), 4);
  RunLoop::main().advance(Duration(10));
  EXPECT_EQ(times, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST(Timer, InvalidateBeforeItFires) {
  int fired = 0;
  auto timer = Timer::scheduledTimer(Duration(1), true, [&](Timer&) { ++fired; });
  timer->invalidate();
  // A second call finds no pending task and changes nothing.
  timer->invalidate();
  RunLoop::main().advance(Duration(5));
  EXPECT_EQ(fired, 0);
  timer->fire();
  EXPECT_EQ(fired, 0);  // an invalid timer does not fire
}

TEST(Timer, FireRunsNowAndKeepsARepeatingSchedule) {
  int repeating = 0, once = 0;
  auto every = Timer::scheduledTimer(Duration(10), true, [&](Timer&) { ++repeating; });
  auto single = Timer::scheduledTimer(Duration(10), false, [&](Timer&) { ++once; });
  every->fire();
  single->fire();
  EXPECT_EQ(repeating, 1);
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(every->isValid());
  EXPECT_FALSE(single->isValid());
  // The repeating timer's original firing at 10 still comes, while fire() cancelled the one-shot's
  // queued task.
  RunLoop::main().advance(Duration(10));
  EXPECT_EQ(repeating, 2);
  EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace platform
