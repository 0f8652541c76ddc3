#include "features/info/InfoScreens.h"

#include "features/info/MessageTableCell.h"
#include "features/info/MessagesViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void InfoScreens::registerScreens() {
  TabScreenRegistry::add<MessagesViewController>("MessagesViewController", "PullToRefreshTableViewController",
                                                 [](MessagesViewController& screen, const TabScreenRegistry::Tab& tab) {
                                                   screen.tab_id = static_cast<int>(tab.tab_id());
                                                 });
  platform::LayoutRegistry::shared().add(MessageTableCell::kInterfaceFile, MessageTableCell::loadInterfaceFile);
}

}  // namespace zv
