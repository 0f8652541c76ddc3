// Every platform test starts on a phone screen with no alert or sheet left
// over from the test before.
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {
const bool uiTestResetRegistered = [] {
  zvtest::addPerTestReset([] {
    platform::AlertView::discardAll();
    platform::ActionSheet::discardAll();
    platform::Screen::main().reset();
  });
  return true;
}();
}  // namespace
