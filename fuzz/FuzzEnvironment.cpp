#include "fuzz/FuzzEnvironment.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace zvfuzz {
namespace {

namespace fs = std::filesystem;

fs::path& rootSlot() {
  static fs::path root;
  return root;
}

void removeRoot() {
  std::error_code ec;
  if (!rootSlot().empty()) fs::remove_all(rootSlot(), ec);
}

fs::path makeRoot() {
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "zvfuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

// Installed for the whole run: screens log every load, and at millions of
// inputs printing would be all the fuzzer did.
platform::LogCapture* quietLog = nullptr;

}  // namespace

void forgetLog() {
  if (quietLog) quietLog->clear();
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  quietLog = new platform::LogCapture;
  platform::RunLoop::main().adoptCurrentThread();
  platform::RunLoop::main().reset(std::make_shared<platform::ManualClock>());
  rootSlot() = makeRoot();
  std::atexit(removeRoot);
  platform::AppFolders::setRoot(rootSlot() / "data");
  platform::UserDefaults::resetStandard();
}

void fail(const char* property, std::string_view detail) {
  std::fprintf(stderr, "property failed: %s\n", property);
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace zvfuzz

// Fontconfig keeps the font patterns it loads for the life of the process;
// Pango and Cairo hand them out but never own them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
