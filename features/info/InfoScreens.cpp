/*
 * Registers the messages screen's class and, under the name its table uses for cells, the cell's
 * interface file loader.
 */
#include "features/info/InfoScreens.h"

#include "features/info/MessageTableCell.h"
#include "features/info/MessagesViewController.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void InfoScreens::registerScreens() {
  MessagesViewController::registerClass();
  platform::LayoutRegistry::shared().add(MessageTableCell::kInterfaceFile, MessageTableCell::loadInterfaceFile);
}

}  // namespace zv
