/*
 * Registers the messages screen, and its cell's loader under the same kInterfaceFile name the
 * screen later sets as masterTableCellClass.
 */
#include "features/messages/MessagesScreens.h"

#include "features/messages/MessageTableCell.h"
#include "features/messages/MessagesViewController.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void MessagesScreens::registerScreens() {
  MessagesViewController::registerClass();
  platform::LayoutRegistry::shared().add(MessageTableCell::kInterfaceFile, MessageTableCell::loadInterfaceFile);
}

}  // namespace zv
