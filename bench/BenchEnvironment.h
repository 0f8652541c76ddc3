// The process set-up every benchmark shares: the main run loop on this
// thread with a manual clock (the app's fixed delays, such as the splash's
// second, are moved past rather than waited out) and a fresh data root for
// each measured round, all under one temporary folder removed at exit.
#pragma once
#include <filesystem>
#include <string>

#include "platform/foundation/Clock.h"

namespace zvbench {

class BenchEnvironment {
 public:
  // Once per process, before anything else.
  static void setUp();
  // Empties every process-wide store and starts a new data root: the next
  // round runs as a first launch would.
  static void freshRound();
  // How long a round may wait for the network before it counts as failed.
  static constexpr platform::Duration kPatience{30.0};
  // A folder under the temporary root for a benchmark's own files.
  static std::filesystem::path scratch(const std::string& name);
  // Prints the reason and ends the process: a benchmark that did not do its
  // work has no figure worth printing.
  [[noreturn]] static void fail(const std::string& why);
};

}  // namespace zvbench
