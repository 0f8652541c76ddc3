/*
 * Runs two steps alternately, reads two clocks around each run, and reduces the rounds to a median
 * per side and clock. measure drives timed for both steps, picks the clock the timer was made with
 * for the result and its aim, and hands that to print. print needs no timer, so figures measured
 * elsewhere can be shown in the same layout.
 */
#include "bench/ScenarioTimer.h"

#include <chrono>
#include <cstdio>

#include "bench/BenchEnvironment.h"
#include "bench/CpuClock.h"
#include "bench/Median.h"

namespace zvbench {
namespace {

struct Timing {
  double wallMs = 0, cpuMs = 0;
};

Timing timed(const ScenarioTimer::Step& step) {
  if (step.prepare) step.prepare();
  // The CPU readings enclose the wall readings, so the wall time leaves out the cost of reading
  // the CPU clock. This clock counts the calling thread alone: work the step hands to other
  // threads shows only in the wall time.
  const double cpuStart = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = step.run();
  const auto end = std::chrono::steady_clock::now();
  const double cpuEnd = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
  if (!ok) BenchEnvironment::fail(step.label + " did not complete");
  return {std::chrono::duration<double, std::milli>(end - start).count(), cpuEnd - cpuStart};
}

}  // namespace

ScenarioTimer::Result ScenarioTimer::measure(const std::string& name, const Step& scenario, const Step& baseline,
                                             Aim aim) {
  // The warm-up times are dropped, but a warm-up that fails still ends the process.
  timed(scenario);
  timed(baseline);
  std::vector<double> scenarioWall, baselineWall, scenarioCpu, baselineCpu;
  for (int round = 0; round < rounds_; ++round) {
    // The scenario runs first in every round, and each side's own prepare comes right before its
    // run.
    const Timing s = timed(scenario), b = timed(baseline);
    scenarioWall.push_back(s.wallMs);
    scenarioCpu.push_back(s.cpuMs);
    baselineWall.push_back(b.wallMs);
    baselineCpu.push_back(b.cpuMs);
  }
  const bool cpu = clock_ == Clock::MainThreadCpu;
  Result result{name,
                scenario.label,
                baseline.label,
                median(cpu ? scenarioCpu : scenarioWall),
                median(cpu ? baselineCpu : baselineWall),
                rounds_,
                std::move(aim),
                cpu ? "main-thread CPU" : "wall"};
  print(result);
  // The conditions are swapped here to show the clock not chosen; no aim is checked against it.
  std::printf("  %s: %.2f ms against %.2f ms\n", cpu ? "wall" : "main-thread CPU",
              median(cpu ? scenarioWall : scenarioCpu), median(cpu ? baselineWall : baselineCpu));
  std::fflush(stdout);
  return result;
}

void ScenarioTimer::print(const Result& r) {
  std::printf("%-34s %9.2f ms  %-40s %9.2f ms  ratio %6.2f  (%s, medians of %d)\n", (r.name + ":").c_str(),
              r.scenarioMs, ("against " + r.baseline).c_str(), r.baselineMs, r.ratio(), r.clock.c_str(), r.rounds);
  if (!r.aim.what.empty())
    std::printf("  aim: %s; figure %.2fx: %s\n", r.aim.what.c_str(), r.ratio(),
                r.ratio() <= r.aim.maxRatio ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace zvbench
