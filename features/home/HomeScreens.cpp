/*
 * Ties the three screen classes to the tab registry. Each add hands over a set-up callback that
 * copies the tab id, and for the home page its button switches, from the tab's descriptor into the
 * screen. The interface files are registered last, so a single call leaves both halves in place.
 */
#include "features/home/HomeScreens.h"

#include "features/home/HomeViewController.h"
#include "features/home/RepaymentViewController.h"
#include "features/home/TipCalculatorViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void HomeScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  // Shown without an advertisement banner.
  TabScreenRegistry::markAdFree(TipCalculatorViewController::kClassName);
  // Only the exact text "YES" turns a button on; any other value leaves it off.
  TabScreenRegistry::add<HomeViewController>([](HomeViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.btn_CallEnabled = platform::stringValue(tab.descriptor, "CallButton") == "YES";
    screen.btn_DirectionsEnabled = platform::stringValue(tab.descriptor, "DirectionButton") == "YES";
    screen.btn_TellFriendEnabled = platform::stringValue(tab.descriptor, "TellFriendButton") == "YES";
  });
  TabScreenRegistry::add<RepaymentViewController>(
      [](RepaymentViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<TipCalculatorViewController>(
      [](TipCalculatorViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  HomeViewController::registerInterfaceFiles();
  RepaymentViewController::registerInterfaceFiles();
  TipCalculatorViewController::registerInterfaceFiles();
}

}  // namespace zv
