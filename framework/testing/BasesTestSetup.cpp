// Every framework test starts with no content server address.
#include "framework/content/ContentRequest.h"
#include "testing/TestEnvironment.h"

namespace {
const bool basesTestSetupRegistered = [] {
  zvtest::addPerTestReset([] { zv::ContentRequest::setBaseAddress(""); });
  return true;
}();
}  // namespace
