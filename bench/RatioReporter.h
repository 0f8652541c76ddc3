// Google Benchmark's console table, followed by one line per pair of
// benchmarks named "<name>/scenario" and "<name>/baseline": the ratio of
// their median real times (of the mean when run without repetitions).
#pragma once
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
  std::map<std::string, double> singles_;
  std::map<std::string, std::pair<std::string, double>> aims_;
  double timeOf(const std::string& name) const;
};

}  // namespace zvbench
