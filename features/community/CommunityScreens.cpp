#include "features/community/CommunityScreens.h"

#include "features/community/FanCommentViewController.h"
#include "features/community/FanWallManagerViewController.h"
#include "features/community/FanWallViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void CommunityScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<FanWallViewController>(
      "FanWallViewController", "AMDetailViewController",
      [](FanWallViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  // The wall hides the banner whenever it shows.
  TabScreenRegistry::markAdFree("FanWallViewController");
  TabScreenRegistry::add<FanWallManagerViewController>(
      "FanWallManagerViewController", "ParentTableViewController",
      [](FanWallManagerViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::markAdFree("FanWallManagerViewController");
  FanWallViewController::registerInterfaceFiles();
  FanWallManagerViewController::registerInterfaceFiles();
  FanCommentViewController::registerInterfaceFiles();
}

}  // namespace zv
