/*
 * Registers the six contact tab classes with TabScreenRegistry, each with a lambda that copies the
 * tab's id onto the new screen as an int, then registers interface files. The id is what a screen
 * later names itself by when it asks for its feed, so it has to be set before the view loads.
 * Opening a mailing-list tab also leaves a value in the user defaults for other code to read.
 */
#include "features/contact/ContactScreens.h"

#include "features/contact/CallUsViewController.h"
#include "features/contact/DirectionViewController.h"
#include "features/contact/EmailPhotoViewController.h"
#include "features/contact/MailingListViewController.h"
#include "features/contact/StatRecorderViewController.h"
#include "features/contact/TellFriendViewController.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

void ContactScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<MailingListViewController>([](MailingListViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    // Where the mailing-list question finds this tab.
    platform::UserDefaults::standard().setInteger(kMailingListTabID, tab.count);
  });
  TabScreenRegistry::add<EmailPhotoViewController>(
      [](EmailPhotoViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<StatRecorderViewController>(
      [](StatRecorderViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<CallUsViewController>(
      [](CallUsViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<DirectionViewController>(
      [](DirectionViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<TellFriendViewController>(
      [](TellFriendViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  MailingListViewController::registerInterfaceFiles();
  EmailPhotoViewController::registerInterfaceFiles();
  StatRecorderViewController::registerInterfaceFiles();
  TellFriendViewController::registerInterfaceFiles();
  // The shared table cell belongs to no single tab. DirectionViewController names its interface
  // file as masterTableCellClass, so its rows depend on this registration.
  StandardTableCell::registerInterfaceFile();
}

}  // namespace zv
