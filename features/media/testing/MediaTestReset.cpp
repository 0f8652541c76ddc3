// Every test starts without the album services' addresses or keys.
#include "features/media/AlbumSettings.h"
#include "testing/TestEnvironment.h"

namespace {
const bool mediaTestResetRegistered = [] {
  zvtest::addPerTestReset([] { zv::AlbumSettings::shared().reset(); });
  return true;
}();
}  // namespace
