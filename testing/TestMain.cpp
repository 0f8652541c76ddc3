#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/TempDir.h"
#include "testing/TestEnvironment.h"

namespace zvtest {
namespace {

std::shared_ptr<platform::ManualClock>& clockSlot() {
  static std::shared_ptr<platform::ManualClock> clock;
  return clock;
}
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
std::vector<std::function<void()>>& cleanups() {
  static std::vector<std::function<void()>> c;
  return c;
}

class PerTestEnvironment : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    root_ = std::make_unique<TempDir>();
    clockSlot() = std::make_shared<platform::ManualClock>();
    platform::RunLoop::main().reset(clockSlot());
    platform::setUrlTimeoutsOnTheClock(false);
    platform::AppFolders::setRoot(root_->path() / "data");
    platform::NotificationCenter::defaultCenter().removeAll();
    platform::UserDefaults::resetStandard();
    for (auto& r : resets()) r();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (auto& c : cleanups()) c();
    platform::RunLoop::main().reset(clockSlot());
    platform::NotificationCenter::defaultCenter().removeAll();
    // Saved now, into this test's root, rather than into a removed folder
    // (which would be made again) when the next test resets it.
    platform::UserDefaults::resetStandard();
    root_.reset();
  }
  std::unique_ptr<TempDir> root_;
};

}  // namespace

std::shared_ptr<platform::ManualClock> manualClock() { return clockSlot(); }
void addPerTestReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
void addPerTestCleanup(std::function<void()> cleanup) { cleanups().push_back(std::move(cleanup)); }

}  // namespace zvtest

// Fontconfig keeps the font patterns it loads for the life of the process;
// Pango and Cairo hand them out but never own them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::RunLoop::main().adoptCurrentThread();
  ::testing::UnitTest::GetInstance()->listeners().Append(new zvtest::PerTestEnvironment);
  return RUN_ALL_TESTS();
}
