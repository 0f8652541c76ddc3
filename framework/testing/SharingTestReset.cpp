// Every framework test starts with empty social settings and no Facebook session.
#include "framework/social/FBRequestWrapper.h"
#include "framework/social/SocialSettings.h"
#include "testing/TestEnvironment.h"

namespace {
const bool sharingTestResetRegistered = [] {
  zvtest::addPerTestReset([] {
    zv::SocialSettings::shared().reset();
    zv::FBRequestWrapper::resetForTesting();
  });
  return true;
}();
}  // namespace
