// Every framework test starts with empty social settings, no Facebook
// session, the phone profile and no alert or sheet left from the test before.
#include "framework/FBRequestWrapper.h"
#include "framework/SocialSettings.h"
#include "platform/services/ServicesReset.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

namespace {
const bool registered = [] {
  zvtest::addPerTestReset([] {
    zv::SocialSettings::shared().reset();
    zv::FBRequestWrapper::resetForTesting();
    platform::resetServicesForTesting();
    platform::AlertView::discardAll();
    platform::ActionSheet::discardAll();
    platform::Screen::main().reset();
  });
  return true;
}();
}  // namespace
