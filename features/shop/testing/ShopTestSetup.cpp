// Every test starts with no store records, no gateways and no Volusion
// export from an earlier test.
#include "features/shop/ShopState.h"
#include "testing/TestEnvironment.h"

namespace {
const bool shopTestSetupRegistered = [] {
  zvtest::addPerTestReset([] { zv::ShopState::reset(); });
  return true;
}();
}  // namespace
