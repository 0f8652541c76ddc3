// Registers the services' reset with the per-test environment.
#include "platform/services/system/PushRegistry.h"
#include "platform/services/system/ServicesReset.h"
#include "testing/TestEnvironment.h"

namespace {
const bool servicesTestResetRegistered = [] {
  zvtest::addPerTestReset(platform::resetServicesForTesting);
  // A token still being written lands in this test's data root, not in a removed one.
  zvtest::addPerTestCleanup([] { platform::PushRegistry::shared().waitForTokenWrites(); });
  return true;
}();
}  // namespace
