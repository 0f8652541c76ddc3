// Per-test resets for what the screen bases read: the device profile and
// bundle, the screen's idiom and the content server's base address.
#include "framework/ContentRequest.h"
#include "platform/services/ServicesReset.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {
const bool registered = [] {
  zvtest::addPerTestReset([] {
    platform::resetServicesForTesting();
    platform::Screen::main().reset();
    zv::ContentRequest::setBaseAddress("");
  });
  return true;
}();
}  // namespace
