// Views, tables, screens, user defaults and the record store abort when
// touched off the main thread, naming the caller's file and line (builds
// with thread checks, the default).
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/RecordStore.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

// Joins before returning, so the references captured by the callable stay valid and the main
// thread does not touch the same objects meanwhile.
void onWorker(const std::function<void()>& use) { std::thread(use).join(); }

TEST(MainThreadChecks, UseOffTheMainThreadAbortsNamingTheCaller) {
  // Without the checks nothing would abort, and each death expectation below would fail.
  if (!kMainThreadChecks) GTEST_SKIP() << "built with ZV_THREAD_CHECKS=OFF";
  // This style runs the test binary anew for each death check instead of only forking, which suits
  // statements that start threads. The child repeats the setup below on its own main thread before
  // it reaches the check.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto opened = RecordStore::open(AppFolders::documents() / "checks.sqlite", RecordModel({{"Note", {{"text", AttributeType::String}}}}));
  // Stops the test here if opening failed, since the last case uses the store through this
  // pointer.
  ASSERT_TRUE(opened.store);
  auto store = opened.store;
  auto table = std::make_shared<TableView>(Rect(0, 0, 10, 10), TableViewStyle::Plain);
  auto screen = std::make_shared<ViewController>();

  // The text is the start of the message expected for that case; the lambdas capture the objects
  // above by reference.
  struct Case {
    const char* what;
    std::function<void()> use;
  } cases[] = {
      {"A view", [&] { view->setFrame(Rect(0, 0, 20, 20)); }},
      {"A view", [&] { view->addSubview(std::make_shared<View>()); }},
      {"A view", [&] { view->layoutIfNeeded(); }},
      {"A table view", [&] { table->reloadData(); }},
      {"A table view", [&] { table->dequeueReusableCell("Row"); }},
      {"A screen", [&] { screen->view(); }},
      {"A screen", [&] { screen->setTitle("Checked"); }},
      {"User defaults", [] { UserDefaults::standard().setBool("checked", true); }},
      {"User defaults", [] { UserDefaults::standard().stringForKey("checked"); }},
      {"The record store", [&] { store->fetch(FetchRequest("Note")); }},
  };
  // The pattern demands this test's own file name with a line number, so a message that named the
  // place of the check instead of the caller would fail.
  for (const auto& c : cases)
    EXPECT_DEATH(onWorker(c.use), std::string(c.what) + " used off the main thread, called from .*MainThreadChecks_test\\.cpp:[0-9]+")
        << c.what;

  // On the main thread the same calls go through.
  for (const auto& c : cases) c.use();
}

}  // namespace
}  // namespace platform
