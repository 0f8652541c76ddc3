#include "features/music/MusicScreens.h"

#include "features/music/MusicDetailViewController.h"
#include "features/music/MusicViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void MusicScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<MusicViewController>([](MusicViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    // The podcasts give the app-wide player back to this tab's list.
    tab.root.musicControllerTabId = tab.tab_id();
  });
  MusicViewController::registerInterfaceFiles();
  MusicDetailViewController::registerInterfaceFiles();
  // The track and video pages embed the fan wall, with its interface files.
  FanWallViewController::registerInterfaceFiles();
}

}  // namespace zv
