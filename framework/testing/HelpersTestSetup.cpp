// Per-test resets for the process-wide location finders and the platform
// services and screen they read.
#include "framework/LocationManagerController.h"
#include "framework/MyCLController.h"
#include "platform/services/ServicesReset.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {
const bool registered = [] {
  zvtest::addPerTestReset([] {
    zv::LocationManagerController::resetForTesting();
    zv::MyCLController::resetForTesting();
    platform::resetServicesForTesting();
    platform::Screen::main().reset();
  });
  return true;
}();
}  // namespace
