// Per-test reset of the photo-source sheet's process-wide slots.
#include "framework/images/PhotoSourceSheet.h"
#include "testing/TestEnvironment.h"

namespace {
const bool photoSourceSheetResetRegistered = [] {
  zvtest::addPerTestReset([] { zv::PhotoSourceSheet::reset(); });
  return true;
}();
}  // namespace
