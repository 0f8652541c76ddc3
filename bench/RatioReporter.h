// Google Benchmark's console table, followed by one line per pair of
// benchmarks named "<name>/scenario" and "<name>/baseline": the ratio of
// their median main-thread CPU times (of the mean when run without
// repetitions; of the median of the runs when one is registered several
// times, as inTurn registers them), with the ratio of their real times
// beside it. The aims hold the CPU ratio: on a machine others share, a
// run's real time takes in whatever waited for a core, and the pair's
// sides do not wait alike.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zvbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The pair's ratio should stay at or below maxRatio; printed with the figure.
  void aim(const std::string& name, std::string what, double maxRatio) { aims_[name] = {std::move(what), maxRatio}; }
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Times {
    double cpu = 0, real = 0;  // per iteration
  };
  // "<name>/<role>" -> its times
  std::map<std::string, Times> medians_;
  std::map<std::string, std::vector<Times>> singles_;
  std::map<std::string, std::pair<std::string, double>> aims_;
  Times timesOf(const std::string& name) const;
};

// A pair of short measurements taken in turn: after a warm-up round that
// is not counted, `rounds` rounds of one run of each, the two in the other
// order every round, each run `iterations` iterations; the pair's ratio is
// of the medians of the rounds. A run of a millisecond or less, timed a
// few times in a row, reads whatever else the machine did in that moment;
// in turn, both sides meet the same moments.
void inTurn(const std::string& name, int rounds, int iterations, const std::function<void(benchmark::State&)>& scenario,
            const std::function<void(benchmark::State&)>& baseline);

}  // namespace zvbench
