/*
 * Platform fixes and errors arrive here and go to one weakly held delegate. A mutex guards the
 * slot holding the single instance, which starts updating before any caller can set a delegate.
 * Fixes that find no delegate are dropped.
 */
#include "framework/location/MyCLController.h"

#include <mutex>

namespace zv {
namespace {

std::mutex& clInstanceMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed, like the instance: at exit the platform's location
// source may already be gone.
std::shared_ptr<MyCLController>& clInstanceSlot() {
  static auto* instance = new std::shared_ptr<MyCLController>();
  return *instance;
}

}  // namespace

std::shared_ptr<MyCLController> MyCLController::getLocationFinder() {
  std::lock_guard lock(clInstanceMutex());
  auto& slot = clInstanceSlot();
  if (!slot) {
    slot.reset(new MyCLController());
    // Only once the slot owns the object is there a shared pointer to hand over, so this can't
    // move into the constructor.
    slot->locationManager->setDelegate(slot);
    slot->locationManager->startUpdatingLocation();
  }
  return slot;
}

void MyCLController::resetForTesting() {
  // Swapped out under the lock but stopped and released after it, so neither happens with the
  // mutex held.
  std::shared_ptr<MyCLController> old;
  {
    std::lock_guard lock(clInstanceMutex());
    old.swap(clInstanceSlot());
  }
  if (old) old->locationManager->stopUpdatingLocation();
}

MyCLController::MyCLController() : locationManager(platform::LocationManager::create()) {}

void MyCLController::didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                                         const std::optional<platform::Location>&) {
  auto d = delegate_.lock();
  if (!d) return;
  if (d->locationUpdate(newLocation)) {
    delegate_.reset();
    locationManager->stopUpdatingLocation();
  }
}

void MyCLController::didFailWithError(platform::LocationManager&, const platform::Error& error) {
  if (auto d = delegate_.lock()) d->locationError(error);
  delegate_.reset();
}

}  // namespace zv
