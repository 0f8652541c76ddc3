// Times a scenario against its baseline, for work that goes over loopback
// and is too slow and too noisy for Google Benchmark's iteration loop: the
// two run in turn for a number of rounds after one warm-up each, each round
// prepared untimed, and the medians and their ratio are printed on one line.
// Each round reads the main thread's CPU clock and the wall clock; the aim
// holds the one the timer was made with.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zvbench {

class ScenarioTimer {
 public:
  // What the pair's ratio is of. The main thread's CPU is what a machine
  // others share does not stretch; the wall clock is for a pair whose
  // point is how waits overlap, which no CPU clock sees.
  enum class Clock { MainThreadCpu, Wall };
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
    double scenarioMs = 0;  // medians, of the clock below
    double baselineMs = 0;
    int rounds = 0;
    Aim aim;
    std::string clock;  // what the figures are, printed beside them ("main-thread CPU", "wall")
    double ratio() const { return baselineMs > 0 ? scenarioMs / baselineMs : 0; }
  };

  ScenarioTimer(int rounds, Clock clock) : rounds_(rounds), clock_(clock) {}

  // Measures and prints (the other clock's medians on a line after); a
  // round that fails ends the process.
  Result measure(const std::string& name, const Step& scenario, const Step& baseline, Aim aim = {});
  static void print(const Result& result);

 private:
  int rounds_;
  Clock clock_;
};

}  // namespace zvbench
