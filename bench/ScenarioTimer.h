// Times a scenario against its baseline, for work that goes over loopback
// and is too slow and too noisy for Google Benchmark's iteration loop: the
// two run in turn for a number of rounds after one warm-up each, each round
// prepared untimed, and the medians and their ratio are printed on one line.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zvbench {

class ScenarioTimer {
 public:
  struct Step {
    std::string label;
    std::function<void()> prepare;  // untimed, before each round
    std::function<bool()> run;      // timed; false: the round did not do its work
  };
  // The ratio (scenario / baseline) the pair should stay at or below.
  struct Aim {
    std::string what;
    double maxRatio;
  };
  struct Result {
    std::string name;
    std::string scenario;
    std::string baseline;
    double scenarioMs = 0;  // medians
    double baselineMs = 0;
    int rounds = 0;
    Aim aim;
    double ratio() const { return baselineMs > 0 ? scenarioMs / baselineMs : 0; }
  };

  explicit ScenarioTimer(int rounds) : rounds_(rounds) {}

  // Measures and prints; a round that fails ends the process.
  Result measure(const std::string& name, const Step& scenario, const Step& baseline, Aim aim = {});
  static void print(const Result& result);

 private:
  int rounds_;
};

}  // namespace zvbench
