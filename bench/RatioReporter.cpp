/*
 * Gathers times as Google Benchmark hands over finished runs and, after the console table, prints
 * how each scenario compares with its baseline. ReportRuns files single runs and median aggregates
 * by function name; Finalize finds the pairs by their name endings and has timesOf reduce each
 * side to one figure. inTurn is the registering half: it has to be called before the benchmarks
 * run, and the names it repeats gather several entries in singles_.
 */
#include "bench/RatioReporter.h"

#include <cstdio>
#include <set>

#include "bench/Median.h"

namespace zvbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& run : runs) {
    if (run.error_occurred) continue;
    // The function name leaves out suffixes such as /iterations:5 and /real_time, which inTurn's
    // settings add to the full name; with them the endings Finalize looks for would not match.
    const std::string& name = run.run_name.function_name;
    // A benchmark of one thread runs on the main thread, and its CPU time
    // is that thread's clock.
    const Times times{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
    if (run.run_type == Run::RT_Iteration)
      singles_[name].push_back(times);
    else if (run.aggregate_name == "median")
      medians_[name] = times;
  }
}

RatioReporter::Times RatioReporter::timesOf(const std::string& name) const {
  if (auto it = medians_.find(name); it != medians_.end()) return it->second;
  if (auto it = singles_.find(name); it != singles_.end()) {
    std::vector<double> cpu, real;
    for (const Times& t : it->second) {
      cpu.push_back(t.cpu);
      real.push_back(t.real);
    }
    // The two medians are taken separately, so they can come from different runs.
    return {median(cpu), median(real)};
  }
  // An unknown name gives zeros; for a baseline, Finalize then skips the pair instead of dividing
  // by zero.
  return {};
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // With repetitions a name is in both maps; the set keeps its pair to one line.
  std::set<std::string> pairs;
  auto pair = [&pairs](const std::string& name) {
    if (name.ends_with("/scenario")) pairs.insert(name.substr(0, name.size() - 9));
  };
  for (const auto& named : singles_) pair(named.first);
  for (const auto& named : medians_) pair(named.first);
  for (const auto& name : pairs) {
    const Times scenario = timesOf(name + "/scenario");
    const Times baseline = timesOf(name + "/baseline");
    if (baseline.cpu <= 0 || baseline.real <= 0) continue;
    const double ratio = scenario.cpu / baseline.cpu;
    std::printf("%-36s ratio %8.2f  (scenario / baseline, main-thread CPU; real time %.2f)\n", (name + ":").c_str(),
                ratio, scenario.real / baseline.real);
    if (auto aim = aims_.find(name); aim != aims_.end())
      std::printf("  aim: %s; figure %.2fx: %s\n", aim->second.first.c_str(), ratio,
                  ratio <= aim->second.second ? "holds" : "misses");
  }
  std::fflush(stdout);
}

void inTurn(const std::string& name, int rounds, int iterations, const std::function<void(benchmark::State&)>& scenario,
            const std::function<void(benchmark::State&)>& baseline) {
  auto one = [iterations](const std::string& run, const std::function<void(benchmark::State&)>& fn) {
    benchmark::RegisterBenchmark(run.c_str(), fn)->Unit(benchmark::kMicrosecond)->Iterations(iterations)->UseRealTime();
  };
  // Named apart from the pair, so the reporter leaves them out.
  one(name + "/warm-up-scenario", scenario);
  one(name + "/warm-up-baseline", baseline);
  for (int round = 0; round < rounds; ++round) {
    // Three rounds register scenario, baseline, then baseline, scenario, then scenario, baseline.
    if (round % 2 == 0) {
      one(name + "/scenario", scenario);
      one(name + "/baseline", baseline);
    } else {
      one(name + "/baseline", baseline);
      one(name + "/scenario", scenario);
    }
  }
}

}  // namespace zvbench
