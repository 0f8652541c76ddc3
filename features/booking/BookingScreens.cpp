/*
 * Ties the booking screens into the rest of the application through registries, so that the
 * framework can build them without depending on their classes. Nothing is shown or fetched here:
 * the code hands over factories, class names and a launch task, to be used later by whoever
 * consults each registry. Screens are reached in different ways: the tab's own screen through the
 * tab registry, three others by name through BookingUi, and the account recovery screen through a
 * factory kept by the log-in screen.
 */
#include "features/booking/BookingScreens.h"

#include "features/booking/ANetPaymentViewController.h"
#include "features/booking/BookingLaunchSettlement.h"
#include "features/booking/GCheckoutViewController.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationAccountRecoveryViewController.h"
#include "features/booking/ReservationAccountViewController.h"
#include "features/booking/ReservationApptDetailViewController.h"
#include "features/booking/ReservationApptHistoryViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationLocationViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationTimeViewController.h"
#include "features/booking/ReservationViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/shell/LaunchTasks.h"

namespace zv {

void BookingScreens::registerScreens() {
  // Only this screen stands for a tab; the callback passes it the tab's id, which ties the screen
  // to that tab.
  TabScreenRegistry::add<ReservationViewController>(
      [](ReservationViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
      });
  // Marking goes by class name, one screen at a time, so a new booking screen has to be added to
  // this list as well to be marked here.
  for (const char* name :
       {ReservationViewController::kClassName, ReservationLoginViewController::kClassName,
        ReservationBookViewController::kClassName, ReservationLocationViewController::kClassName,
        ReservationServiceViewController::kClassName, ReservationTimeViewController::kClassName,
        ReservationApptDetailViewController::kClassName, ReservationApptHistoryViewController::kClassName,
        ReservationAccountViewController::kClassName, ReservationAccountRecoveryViewController::kClassName,
        PaymentIntegrateViewController::kClassName, ANetPaymentViewController::kClassName,
        GCheckoutViewController::kClassName})
    TabScreenRegistry::markAdFree(name);
  // These calls are separate from the ad-free list above; GCheckoutViewController is in that list
  // but has no call here.
  ReservationViewController::registerInterfaceFiles();
  ReservationLoginViewController::registerInterfaceFiles();
  ReservationBookViewController::registerInterfaceFiles();
  ReservationLocationViewController::registerInterfaceFiles();
  ReservationServiceViewController::registerInterfaceFiles();
  ReservationTimeViewController::registerInterfaceFiles();
  ReservationApptDetailViewController::registerInterfaceFiles();
  ReservationApptHistoryViewController::registerInterfaceFiles();
  ReservationAccountViewController::registerInterfaceFiles();
  ReservationAccountRecoveryViewController::registerInterfaceFiles();
  PaymentIntegrateViewController::registerInterfaceFiles();
  ANetPaymentViewController::registerInterfaceFiles();
  // A fee or booking an earlier run left open is settled as the app starts.
  LaunchTasks::add("booking fees", BookingLaunchSettlement::start);
  // What the tab and the log-in screen open by name.
  BookingUi::addScreen("ReservationApptDetailViewController",
                       [] { return std::make_shared<ReservationApptDetailViewController>(); });
  // The text is the lookup key: BookingUi::makeScreen finds the maker only under exactly this name
  // and otherwise returns null. The maker builds a new screen at each call, so no state carries
  // over from an earlier visit.
  BookingUi::addScreen("ReservationApptHistoryViewController",
                       [] { return std::make_shared<ReservationApptHistoryViewController>(); });
  BookingUi::addScreen("ReservationAccountViewController",
                       [] { return std::make_shared<ReservationAccountViewController>(); });
  // The log-in screen gets its recovery screen from this factory, not from the by-name table, so
  // it needs no entry there.
  ReservationLoginViewController::recoveryScreenFactory() = [] {
    return std::make_shared<ReservationAccountRecoveryViewController>();
  };
}

}  // namespace zv
