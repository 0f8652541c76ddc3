/*
 * Registers the voice recording screen as a tab, with a hook that hands it the tab's id, then
 * registers its interface files.
 */
#include "features/voice/VoiceScreens.h"

#include "features/voice/VoiceRecordingViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void VoiceScreens::registerScreens() {
  TabScreenRegistry::add<VoiceRecordingViewController>(
      [](VoiceRecordingViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
      });
  VoiceRecordingViewController::registerInterfaceFiles();
}

}  // namespace zv
