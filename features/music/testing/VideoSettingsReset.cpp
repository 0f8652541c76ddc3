// Every test starts with the video service's addresses unset.
#include "features/music/VideoSettings.h"
#include "testing/TestEnvironment.h"

namespace {
const bool videoSettingsResetRegistered = [] {
  zvtest::addPerTestReset([] { zv::VideoSettings::shared() = zv::VideoSettings{}; });
  return true;
}();
}  // namespace
