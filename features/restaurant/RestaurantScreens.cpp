/*
 * Makes the restaurant booking screens known to the registries at start-up. The restaurant list
 * and the booking form can each be opened as a tab's screen and receive the tab's id; the later
 * steps are created by the step before them, so only their layouts are registered.
 */
#include "features/restaurant/RestaurantScreens.h"

#include "features/restaurant/RestaurantBookingViewController.h"
#include "features/restaurant/RestaurantConfirmViewController.h"
#include "features/restaurant/RestaurantDateViewController.h"
#include "features/restaurant/RestaurantLocationViewController.h"
#include "features/restaurant/RestaurantTimeViewController.h"
#include "features/restaurant/RestaurantUserViewController.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/shell/LaunchTasks.h"

namespace zv {

void RestaurantScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<RestaurantLocationViewController>(
      [](RestaurantLocationViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<RestaurantBookingViewController>(
      [](RestaurantBookingViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  // The item chooser has no entry here because it builds its table in its own loadView.
  RestaurantBookingViewController::registerInterfaceFiles();
  RestaurantDateViewController::registerInterfaceFiles();
  RestaurantTimeViewController::registerInterfaceFiles();
  RestaurantUserViewController::registerInterfaceFiles();
  RestaurantConfirmViewController::registerInterfaceFiles();
  // The restaurant list names this cell layout for its rows.
  StandardTableCell::registerInterfaceFile();
  LaunchTasks::add("table bookings", RestaurantConfirmViewController::tellNotKnownAtLaunch);
}

}  // namespace zv
