#include "features/booking/BookingScreens.h"

#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationLocationViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationTimeViewController.h"
#include "features/booking/ReservationViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void BookingScreens::registerScreens() {
  TabScreenRegistry::add<ReservationViewController>(
      "ReservationViewController", "PullToRefreshTableViewController",
      [](ReservationViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
      });
  for (const char* name : {"ReservationViewController", "ReservationLoginViewController", "ReservationBookViewController",
                           "ReservationLocationViewController", "ReservationServiceViewController",
                           "ReservationTimeViewController"})
    TabScreenRegistry::markAdFree(name);
  ReservationViewController::registerInterfaceFiles();
  ReservationLoginViewController::registerInterfaceFiles();
  ReservationBookViewController::registerInterfaceFiles();
  ReservationLocationViewController::registerInterfaceFiles();
  ReservationServiceViewController::registerInterfaceFiles();
  ReservationTimeViewController::registerInterfaceFiles();
}

}  // namespace zv
