// Per-test resets for the process-wide location finders.
#include "framework/LocationManagerController.h"
#include "framework/MyCLController.h"
#include "testing/TestEnvironment.h"

namespace {
const bool registered = [] {
  zvtest::addPerTestReset([] {
    zv::LocationManagerController::resetForTesting();
    zv::MyCLController::resetForTesting();
  });
  return true;
}();
}  // namespace
