// Per-test resets for process-wide state of the framework layer.
#include "framework/content/AMCache.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "testing/TestEnvironment.h"

namespace {
// Initialising this constant runs the lambda once, which hooks a reset and a cleanup into the test
// environment without any explicit call.
const bool frameworkTestSetupRegistered = [] {
  zvtest::addPerTestReset([] {
    zv::ObjectStore::objectStore().reset();
    zv::setAppDelegate(nullptr);
    zv::ImageMemoryCache::removeAll();
  });
  // Waiting here keeps one test's cache writes from running on into the next.
  zvtest::addPerTestCleanup([] { zv::AMCache::waitForWrites(); });
  return true;
}();
}  // namespace
