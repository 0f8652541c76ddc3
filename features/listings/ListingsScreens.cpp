/*
 * Fills two registries in one pass: one binds a tab screen class to a function that copies the tab
 * descriptor's ids into the new screen, the other binds an interface file's name to the function
 * that builds its views. The screens and cells refer to their layouts by the same kInterfaceFile
 * constants used here, so a name and its loader stay matched. Screens reached from a list row,
 * such as the menu item's, have only a layout entry, because the list that opens them creates and
 * fills them itself.
 */
#include "features/listings/ListingsScreens.h"

#include "features/listings/EventDetailViewController.h"
#include "features/listings/EventTableCell.h"
#include "features/listings/EventsViewController.h"
#include "features/listings/MenuItemDetailViewController.h"
#include "features/listings/MenuItemsTableCell.h"
#include "features/listings/MenuTableCell.h"
#include "features/listings/MenuViewController.h"
#include "features/listings/RSSDetailViewController.h"
#include "features/listings/RSSFeedViewController.h"
#include "features/listings/RSSTableCell.h"
#include "features/listings/WebTierViewController.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void ListingsScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  // Shown without an advertisement banner.
  TabScreenRegistry::markAdFree(RSSDetailViewController::kClassName);
  // The ids land in the screen's fields before it builds its feed address from tab_id in
  // viewDidLoad. An id of 0 in cat_id or item_id means that nothing opens by itself.
  TabScreenRegistry::add<MenuViewController>([](MenuViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
    screen.cat_id = static_cast<int>(tab.cat_id());
  });
  TabScreenRegistry::add<EventsViewController>([](EventsViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });
  TabScreenRegistry::add<RSSFeedViewController>(
      [](RSSFeedViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<WebTierViewController>([](WebTierViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    // Read by key from the raw descriptor, unlike the ids above, which come through the tab's
    // accessors.
    screen.showNavigationBar = static_cast<int>(platform::intValue(tab.descriptor, "showNavigationBar"));
  });

  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(MenuTableCell::kInterfaceFile, MenuTableCell::loadInterfaceFile);
  layouts.add(MenuItemsTableCell::kInterfaceFile, MenuItemsTableCell::loadInterfaceFile);
  layouts.add(MenuItemDetailViewController::kInterfaceFile, MenuItemDetailViewController::loadInterfaceFile);
  layouts.add(EventTableCell::kInterfaceFile, EventTableCell::loadInterfaceFile);
  layouts.add(EventDetailViewController::kInterfaceFile, EventDetailViewController::loadInterfaceFile);
  // The tablet name leads to the same loader, so both names give the same views.
  layouts.add(EventDetailViewController::kTabletInterfaceFile, EventDetailViewController::loadInterfaceFile);
  layouts.add(RSSTableCell::kInterfaceFile, RSSTableCell::loadInterfaceFile);
  layouts.add(RSSDetailViewController::kInterfaceFile, RSSDetailViewController::loadInterfaceFile);
  StandardTableCell::registerInterfaceFile();
}

}  // namespace zv
