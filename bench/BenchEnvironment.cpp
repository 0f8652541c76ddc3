/*
 * Gives benchmark rounds a clean process state: setUp() makes the temporary folder and hands over
 * to freshRound(), which drains cache writes, clears shared state and moves the data root to the
 * next numbered folder. The folder's path and the round counter live in function-local statics.
 * scratch() relies on that path, so setUp() has to come first.
 */
#include "bench/BenchEnvironment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/content/AMCache.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/ServicesReset.h"
#include "platform/ui/Screen.h"

namespace zvbench {
namespace {

namespace fs = std::filesystem;

fs::path& rootSlot() {
  static fs::path root;
  return root;
}
int& roundSlot() {
  static int round = 0;
  return round;
}

void removeRoot() {
  std::error_code ec;
  if (!rootSlot().empty()) fs::remove_all(rootSlot(), ec);
}

}  // namespace

void BenchEnvironment::setUp() {
  std::string pattern = (fs::temp_directory_path() / "zvbench-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in this buffer, so pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) fail("cannot make a temporary folder");
  rootSlot() = pattern;
  // rootSlot()'s static was constructed before this registration, so it is destroyed only after
  // removeRoot has run.
  std::atexit(removeRoot);
  // Every load logs a line; at thousands of rounds the log would be the benchmark.
  platform::setLogLevel(platform::LogLevel::Error);
  platform::RunLoop::main().adoptCurrentThread();
  freshRound();
}

void BenchEnvironment::freshRound() {
  // Queued cache writes land in the round they belong to, not in a removed folder.
  zv::AMCache::waitForWrites();
  zv::setAppDelegate(nullptr);
  zv::ObjectStore::objectStore().reset();
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  platform::resetServicesForTesting();
  platform::Screen::main().reset();
  const fs::path previous = platform::AppFolders::root();
  platform::UserDefaults::resetStandard();
  const fs::path next = rootSlot() / ("round-" + std::to_string(++roundSlot()));
  platform::AppFolders::setRoot(next);
  std::error_code ec;
  // Only a folder directly under the temporary root is deleted: the call that makes round-2
  // removes round-1, once the data root has moved off it.
  if (previous.parent_path() == rootSlot()) fs::remove_all(previous, ec);
}

std::filesystem::path BenchEnvironment::scratch(const std::string& name) {
  fs::path folder = rootSlot() / name;
  fs::create_directories(folder);
  return folder;
}

void BenchEnvironment::fail(const std::string& why) {
  std::fprintf(stderr, "benchmark failed: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace zvbench
