// Every test starts without the news reader's shared state or base addresses.
#include "features/news/NewsSettings.h"
#include "features/news/SharedData.h"
#include "testing/TestEnvironment.h"

namespace {
const bool newsTestResetRegistered = [] {
  zvtest::addPerTestReset([] {
    zv::SharedData::resetForTesting();
    zv::NewsSettings::shared().reset();
  });
  return true;
}();
}  // namespace
