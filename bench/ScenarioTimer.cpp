#include "bench/ScenarioTimer.h"

#include <chrono>
#include <cstdio>

#include "bench/BenchEnvironment.h"
#include "bench/Median.h"

namespace zvbench {
namespace {

double timedMs(const ScenarioTimer::Step& step) {
  if (step.prepare) step.prepare();
  auto start = std::chrono::steady_clock::now();
  bool ok = step.run();
  auto end = std::chrono::steady_clock::now();
  if (!ok) BenchEnvironment::fail(step.label + " did not complete");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

ScenarioTimer::Result ScenarioTimer::measure(const std::string& name, const Step& scenario, const Step& baseline,
                                             Aim aim) {
  timedMs(scenario);
  timedMs(baseline);
  std::vector<double> scenarioTimes;
  std::vector<double> baselineTimes;
  for (int round = 0; round < rounds_; ++round) {
    scenarioTimes.push_back(timedMs(scenario));
    baselineTimes.push_back(timedMs(baseline));
  }
  Result result{name, scenario.label, baseline.label, median(scenarioTimes), median(baselineTimes), rounds_,
                std::move(aim)};
  print(result);
  return result;
}

void ScenarioTimer::print(const Result& r) {
  std::printf("%-34s %9.2f ms  %-40s %9.2f ms  ratio %6.2f  (medians of %d)\n", (r.name + ":").c_str(), r.scenarioMs,
              ("against " + r.baseline).c_str(), r.baselineMs, r.ratio(), r.rounds);
  if (!r.aim.what.empty())
    std::printf("  aim: %s; figure %.2fx: %s\n", r.aim.what.c_str(), r.ratio(),
                r.ratio() <= r.aim.maxRatio ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace zvbench
