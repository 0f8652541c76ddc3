/*
 * Supplies the steps behind "Get Here": getting the user's position, offering the button, choosing
 * an address and opening the directions link. A screen calls startFinding, feeds each fix to
 * UserPosition::take, and calls stopFinding when it goes away. The finder is shared between
 * screens, so its delegate decides who hears the fixes. The chooser works in two halves, since
 * showAddressChooser returns at once and chosenAddress later turns the pressed button into an
 * address.
 */
#include "features/places/PlaceDirections.h"

#include "framework/content/StringsBundle.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace zv::places {

bool UserPosition::take(const platform::Location& location) {
  // Floats are precise enough here: between 64 and 128 degrees neighbouring values lie about
  // 0.0000076 degrees apart, less than a metre on the ground.
  m_curLatitude = static_cast<float>(location.coordinate.latitude);
  m_curLongitude = static_cast<float>(location.coordinate.longitude);
  m_foundLocation = true;
  ++counter;
  // The fourth fix after a reset gives false, the fifth and later ones true. Without the reset, a
  // reloaded screen would report enough at its first fix.
  return counter >= kPositionsWanted;
}

void startFinding(std::weak_ptr<MyCLControllerDelegate> delegate, std::function<void()> resetCounter) {
  platform::RunLoop::main().post([delegate = std::move(delegate), resetCounter = std::move(resetCounter)] {
    // The screen may have gone before this task runs; the finder is then left untouched.
    if (!delegate.lock()) return;
    resetCounter();
    auto finder = MyCLController::getLocationFinder();
    // Started afresh, so the new delegate hears the latest fix at once
    // even while the finder was already running for another screen.
    finder->locationManager->stopUpdatingLocation();
    finder->locationManager->startUpdatingLocation();
    finder->setDelegate(delegate);
  });
}

void stopFinding(const MyCLControllerDelegate* delegate) {
  auto finder = MyCLController::getLocationFinder();
  finder->locationManager->stopUpdatingLocation();
  auto current = finder->delegate();
  // A delegate belonging to another screen stays in place; an empty one is cleared too.
  if (!current || current.get() == delegate) finder->setDelegate({});
}

void showLocationError() {
  // Shown as written: the finder's own words, not the business's.
  std::make_shared<platform::AlertView>("Alert!", "Your current location can not be determined.", nullptr, "OK")
      ->show();
}

void showNoLocation() {
  std::make_shared<platform::AlertView>(
      localizedString("No Location"),
      localizedString("Sorry, I don't have your current location so I can't show you directions"), nullptr,
      localizedString("Dismiss"))
      ->show();
}

void installGetHere(platform::ViewController& screen, std::function<void()> action) {
  auto shell = appDelegate();
  // Without a shell, or with one that reports the older app version, the button goes on the
  // screen's own navigation item; otherwise the shell adds it.
  if (!shell || shell->olderVersionOfApp()) {
    screen.navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Get Here"), platform::BarButtonItemStyle::Bordered, std::move(action));
    return;
  }
  shell->addNavigationBarButtonLeftWithType(-1, localizedString("Get Here"), std::move(action));
}

bool hasAddressChooser(const platform::Value& record) {
  const platform::Value* addresses = platform::find(record, "addresses");
  // A single address needs no question, so it counts as none and the caller falls back to other
  // coordinates.
  return addresses && addresses->is_array() && addresses->size() >= 2;
}

std::shared_ptr<platform::ActionSheet> showAddressChooser(const platform::Value& record,
                                                          const std::shared_ptr<platform::ActionSheetDelegate>& delegate,
                                                          const std::shared_ptr<platform::View>& inView) {
  std::vector<std::string> lines;
  // No address is skipped, so the lines keep the order of the array that chosenAddress indexes.
  for (const platform::Value& address : record.value("addresses", platform::Value::array()))
    lines.push_back(platform::stringValue(address, "city") + ", " + platform::stringValue(address, "state"));
  auto sheet = std::make_shared<platform::ActionSheet>(localizedString("Which location would you like directions to?"),
                                                       delegate, localizedString("Cancel"), "", lines);
  sheet->actionSheetStyle = platform::ActionSheetStyle::BlackTranslucent;
  sheet->showInView(inView);
  return sheet;
}

const platform::Value* chosenAddress(const platform::Value& record, const platform::ActionSheet& sheet,
                                     int buttonIndex) {
  // Cancel is ruled out before the index is used. With three addresses, index 2 gives the last one
  // and 3 gives nullptr.
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex) return nullptr;
  const platform::Value* addresses = platform::find(record, "addresses");
  if (!addresses || !addresses->is_array() || buttonIndex >= static_cast<int>(addresses->size())) return nullptr;
  // The pointer leads into record itself, so it is good only while record lives and its addresses
  // stay unchanged.
  return &(*addresses)[static_cast<std::size_t>(buttonIndex)];
}

// m_foundLocation is not checked here. Callers must do so first, or the route would start at the
// initial 0,0.
bool openDirections(const UserPosition& from, const platform::Value& latitude, const platform::Value& longitude) {
  auto link = directionsLink(from.m_curLatitude, from.m_curLongitude, latitude, longitude);
  if (!link) return false;
  platform::Application::shared().openURL(*link);
  return true;
}

}  // namespace zv::places
