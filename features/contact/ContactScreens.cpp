#include "features/contact/ContactScreens.h"

#include "features/contact/CallUsViewController.h"
#include "features/contact/DirectionViewController.h"
#include "features/contact/StandardTableCell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void ContactScreens::registerScreens() {
  TabScreenRegistry::add<CallUsViewController>("CallUsViewController", "ParentTableViewController",
                                               [](CallUsViewController& screen, const TabScreenRegistry::Tab& tab) {
                                                 screen.tab_id = static_cast<int>(tab.tab_id());
                                               });
  TabScreenRegistry::add<DirectionViewController>(
      "DirectionViewController", "PullToRefreshTableViewController",
      [](DirectionViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
      });
  platform::LayoutRegistry::shared().add(StandardTableCell::kInterfaceFile, StandardTableCell::loadInterfaceFile);
}

}  // namespace zv
