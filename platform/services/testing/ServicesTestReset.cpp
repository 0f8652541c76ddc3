// Registers the services' reset with the per-test environment.
#include "platform/services/system/ServicesReset.h"
#include "testing/TestEnvironment.h"

namespace {
const bool servicesTestResetRegistered = [] {
  zvtest::addPerTestReset(platform::resetServicesForTesting);
  return true;
}();
}  // namespace
