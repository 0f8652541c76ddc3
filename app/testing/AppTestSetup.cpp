// Per-test resets for the shell's process-wide state: services, the screen,
// the object store, the running shell, build settings and the app's
// resources (an empty folder under the test's data root).
#include "framework/AppShell.h"
#include "framework/BuildSettings.h"
#include "framework/ObjectStore.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/Bundle.h"
#include "platform/services/ServicesReset.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {
const bool registered = [] {
  zvtest::addPerTestReset([] {
    platform::resetServicesForTesting();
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
