/*
 * Runs a search for a fresh position: startLocationFinding asks the platform at once and on every
 * timer tick, and didUpdateToLocation ends the asking when a recent enough fix arrives. Fixes go
 * on to a weakly held delegate whatever their age. Stopping detaches the controller from its
 * location manager, and starting attaches it again, so the two can alternate. The mutex guards
 * only the instance slot, not the controller's own state.
 */
#include "framework/location/LocationManagerController.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

using namespace std::chrono_literals;

constexpr platform::Duration kRestartInterval = 2s;
// A fix is fresh when it was taken less than this many whole seconds ago.
constexpr long long kFreshSeconds = 5;

std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed, like the instance: at exit the platform's location
// source may already be gone.
std::shared_ptr<LocationManagerController>& instanceSlot() {
  static auto* instance = new std::shared_ptr<LocationManagerController>();
  return *instance;
}

}  // namespace

std::shared_ptr<LocationManagerController> LocationManagerController::sharedInstance() {
  std::lock_guard lock(instanceMutex());
  auto& slot = instanceSlot();
  if (!slot) {
    slot.reset(new LocationManagerController());
    // Not possible in the constructor, where no shared_ptr owns the object yet.
    slot->locationManager->setDelegate(slot);
  }
  return slot;
}

void LocationManagerController::resetForTesting() {
  std::shared_ptr<LocationManagerController> old;
  {
    std::lock_guard lock(instanceMutex());
    // Taken out under the lock but stopped after its release, so no platform call runs with the
    // mutex held.
    old.swap(instanceSlot());
  }
  if (old) old->stopLocationFinding();
}

LocationManagerController::LocationManagerController() : locationManager(platform::LocationManager::create()) {
  locationManager->desiredAccuracy = platform::kLocationAccuracyKilometer;
  locationManager->distanceFilter = 500;
}

LocationManagerController::~LocationManagerController() { stopTimer(); }

void LocationManagerController::startLocationFinding() {
  if (!platform::LocationManager::locationServicesEnabled()) {
    m_foundLocation = false;
    return;
  }
  locationManager->setDelegate(weak_from_this());
  // Ends the timer of an earlier start, so repeated starts leave one.
  stopTimer();
  std::weak_ptr<platform::LocationManager> manager = locationManager;
  restartTimer_ = platform::Timer::scheduledTimer(kRestartInterval, true, [manager](platform::Timer&) {
    if (auto m = manager.lock()) {
      m->startMonitoringSignificantLocationChanges();
      m->startUpdatingLocation();
    }
  });
  // Asks now instead of after the first 2 s.
  restartTimer_->fire();
}

void LocationManagerController::stopLocationFinding() {
  locationManager->stopMonitoringSignificantLocationChanges();
  locationManager->setDelegate({});
  locationManager->stopUpdatingLocation();
  stopTimer();
}

void LocationManagerController::stopTimer() {
  if (restartTimer_) restartTimer_->invalidate();
  restartTimer_.reset();
}

void LocationManagerController::didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                                                    const std::optional<platform::Location>&) {
  platform::Duration age = platform::RunLoop::main().now() - newLocation.timestamp;
  // The cast drops the fraction, so 4.9 s counts as 4 and is fresh while 5.0 is not; the absolute
  // value treats timestamps ahead of the clock alike.
  if (std::llabs(static_cast<long long>(age.count())) < kFreshSeconds) {
    // Significant-change monitoring stays on, so later fixes can still replace this one.
    locationManager->stopUpdatingLocation();
    location = newLocation;
    stopTimer();
    m_foundLocation = true;
  }
  if (auto d = delegate_.lock()) d->locationUpdate(newLocation);
}

void LocationManagerController::didFailWithError(platform::LocationManager&, const platform::Error&) {
  // The last fix and the timer are left alone, so a running search tries again.
  m_foundLocation = false;
}

}  // namespace zv
