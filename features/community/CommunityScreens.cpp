/*
 * Registers the two wall screens as tab screens, each with a function that copies the tab's id
 * into a new screen, marks both as free of ads, and adds the interface files their views and the
 * comment screen's are built from.
 */
#include "features/community/CommunityScreens.h"

#include "features/community/FanCommentViewController.h"
#include "features/community/FanWallManagerViewController.h"
#include "features/community/FanWallViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void CommunityScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<FanWallViewController>(
      [](FanWallViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  // The wall hides the banner whenever it shows.
  TabScreenRegistry::markAdFree(FanWallViewController::kClassName);
  TabScreenRegistry::add<FanWallManagerViewController>(
      [](FanWallManagerViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::markAdFree(FanWallManagerViewController::kClassName);
  FanWallViewController::registerInterfaceFiles();
  FanWallManagerViewController::registerInterfaceFiles();
  // Adds a layout only; this screen gets no tab entry here.
  FanCommentViewController::registerInterfaceFiles();
}

}  // namespace zv
