// Per-test resets for the shell's process-wide state: services, the screen,
// the object store, the running shell, build settings and the app's
// resources (an empty folder under the test's data root). The shell a test
// installed goes when the test ends, not at exit, where the network it may
// still be using is already gone.
#include <gtest/gtest.h>

#include "framework/shell/AppShell.h"
#include "framework/settings/BuildSettings.h"
#include "framework/location/LocationManagerController.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/PushRegistry.h"
#include "platform/services/system/ServicesReset.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {

class ShellTeardown : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    zv::setAppDelegate(nullptr);
    zv::ObjectStore::objectStore().reset();
  }
};

const bool appTestSetupRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ShellTeardown);
  // A token still being written lands in this test's data root, not in a removed one.
  zvtest::addPerTestCleanup([] { platform::PushRegistry::shared().waitForTokenWrites(); });
  zvtest::addPerTestReset([] {
    platform::resetServicesForTesting();
    zv::LocationManagerController::resetForTesting();
    platform::Screen::main().reset();
    zv::ObjectStore::objectStore().reset();
    zv::setAppDelegate(nullptr);
    // Nothing listens on port 1: a test that starts no server reaches nothing.
    zv::BuildSettings nowhere = zv::BuildSettings::compiledDefaults();
    nowhere.contentServerURL = "http://127.0.0.1:1";
    nowhere.contentServerSecureURL = "https://127.0.0.1:1";
    zv::BuildSettings::setCurrent(nowhere);
    platform::UrlConnection::setCaFile("");
    auto resources = platform::AppFolders::root() / "resources";
    platform::files::createDirectories(resources);
    platform::Bundle::setMainBundlePath(resources);
  });
  return true;
}();
}  // namespace
