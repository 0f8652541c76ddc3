/*
 * Keeps the latest fix and counts the fixes, answering false to the first four and true from the
 * fifth on; a failure only shows an alert.
 */
#include "features/community/WallLocating.h"

#include <memory>

#include "platform/ui/AlertView.h"

namespace zv {

bool WallLocating::locationUpdate(const platform::Location& location) {
  position = WallPosition::of(location.coordinate.latitude, location.coordinate.longitude);
  ++counter;
  return counter >= kFixesWanted;
}

void WallLocating::locationError(const platform::Error&) {
  // These texts are the app's own, not the business's translations.
  auto alert = std::make_shared<platform::AlertView>("Alert!", "Your current location can not be determined.", nullptr, "OK");
  alert->show();
}

void WallLocating::releaseLocationFinder() {
  auto finder = MyCLController::getLocationFinder();
  // The finder is shared, so another screen may have taken it since; its delegate and updates are
  // then left alone.
  if (finder->delegate().get() == static_cast<MyCLControllerDelegate*>(this)) {
    finder->setDelegate({});
    if (finder->locationManager) finder->locationManager->stopUpdatingLocation();
  }
}

}  // namespace zv
