// Google Benchmark's console table, followed by one line per pair of
// benchmarks named "<name>/scenario" and "<name>/baseline": the ratio of
// their median real times (of the mean when run without repetitions; of
// the median of the runs when one is registered several times, as
// inTurn registers them).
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
  // "<name>/<role>" -> real time per iteration
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> singles_;
  std::map<std::string, std::pair<std::string, double>> aims_;
  double timeOf(const std::string& name) const;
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
