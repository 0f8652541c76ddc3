#include "bench/RatioReporter.h"

#include <cstdio>
#include <set>

namespace zvbench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& run : runs) {
    if (run.error_occurred) continue;
    const std::string& name = run.run_name.function_name;
    if (run.run_type == Run::RT_Iteration)
      singles_[name] = run.GetAdjustedRealTime();
    else if (run.aggregate_name == "median")
      medians_[name] = run.GetAdjustedRealTime();
  }
}

double RatioReporter::timeOf(const std::string& name) const {
  if (auto it = medians_.find(name); it != medians_.end()) return it->second;
  if (auto it = singles_.find(name); it != singles_.end()) return it->second;
  return 0;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::set<std::string> pairs;
  for (const auto* times : {&singles_, &medians_})
    for (const auto& [name, time] : *times)
      if (name.ends_with("/scenario")) pairs.insert(name.substr(0, name.size() - 9));
  for (const auto& name : pairs) {
    const double scenario = timeOf(name + "/scenario");
    const double baseline = timeOf(name + "/baseline");
    if (baseline <= 0) continue;
    const double ratio = scenario / baseline;
    std::printf("%-36s ratio %8.2f  (scenario / baseline, real time)\n", (name + ":").c_str(), ratio);
    if (auto aim = aims_.find(name); aim != aims_.end())
      std::printf("  aim: %s; figure %.2fx: %s\n", aim->second.first.c_str(), ratio,
                  ratio <= aim->second.second ? "holds" : "misses");
  }
  std::fflush(stdout);
}

}  // namespace zvbench
