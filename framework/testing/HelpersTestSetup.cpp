// Per-test resets for the process-wide location finders.
#include "framework/location/LocationManagerController.h"
#include "framework/location/MyCLController.h"
#include "testing/TestEnvironment.h"

namespace {
const bool helpersTestSetupRegistered = [] {
  zvtest::addPerTestReset([] {
    zv::LocationManagerController::resetForTesting();
    zv::MyCLController::resetForTesting();
  });
  return true;
}();
}  // namespace
