/*
 * Follows the shared LocationSource for one client and decides which of its fixes the delegate
 * hears. Standard and significant-change updates run independently but share one attachment to the
 * source, one last fix and one generation counter. A start goes through begin(), then queues the
 * current fix on the main loop; later fixes arrive from the source and pass through deliver() as
 * well. A stop goes through end(), which invalidates what is still queued.
 */
#include "platform/services/location/LocationManager.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

// The constructor is private because begin() calls shared_from_this(), which needs a manager owned
// by a shared_ptr.
std::shared_ptr<LocationManager> LocationManager::create() {
  return std::shared_ptr<LocationManager>(new LocationManager());
}

LocationManager::~LocationManager() { LocationSource::shared().detach(this); }

bool LocationManager::begin() {
  auto& source = LocationSource::shared();
  AuthorizationStatus status = source.authorizationStatus();
  if (!source.servicesEnabled() || status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted) {
    std::weak_ptr<LocationManager> weak = weak_from_this();
    // Posted rather than called directly, so the delegate hears of the refusal after the start
    // call has returned.
    RunLoop::main().post([weak] {
      auto m = weak.lock();
      if (!m) return;
      if (auto d = m->delegate_.lock()) {
        d->didFailWithError(*m,
                            Error{kLocationErrorDomain, kLocationErrorDenied, "location services are not available"});
      }
    });
    return false;
  }
  // Nobody is asked here: an undetermined status counts as granted.
  if (status == AuthorizationStatus::NotDetermined) source.setAuthorizationStatus(AuthorizationStatus::Authorized);
  // Harmless when the other mode has already attached this manager, since attach() ignores
  // duplicates.
  source.attach(shared_from_this());
  return true;
}

void LocationManager::end() {
  ++generation_;
  // The source lets go only when neither mode runs; callers clear their own flag before calling
  // end().
  if (!updating_ && !significant_) LocationSource::shared().detach(this);
}

void LocationManager::startUpdatingLocation() {
  // The running check comes first, so a repeated start neither queues another starting fix nor
  // reports another denial.
  if (updating_ || !begin()) return;
  updating_ = true;
  std::weak_ptr<LocationManager> weak = weak_from_this();
  unsigned generation = generation_;
  // The platform hands a starting manager the latest fix it has, whatever its age.
  RunLoop::main().post([weak, generation] {
    auto m = weak.lock();
    if (!m || m->generation_ != generation) return;
    // With no fix yet nothing is delivered here, and the first one comes when the source
    // broadcasts.
    if (auto fix = LocationSource::shared().currentFix()) m->deliver(*fix, true);
  });
}

void LocationManager::stopUpdatingLocation() {
  if (!updating_) return;
  updating_ = false;
  end();
}

void LocationManager::startMonitoringSignificantLocationChanges() {
  if (significant_ || !begin()) return;
  significant_ = true;
  // Forgetting the old reference point lets the first fix after a start through, however little
  // the device has moved.
  lastSignificant_.reset();
  std::weak_ptr<LocationManager> weak = weak_from_this();
  unsigned generation = generation_;
  RunLoop::main().post([weak, generation] {
    auto m = weak.lock();
    if (!m || m->generation_ != generation) return;
    if (auto fix = LocationSource::shared().currentFix()) m->deliver(*fix, false);
  });
}

void LocationManager::stopMonitoringSignificantLocationChanges() {
  if (!significant_) return;
  significant_ = false;
  end();
}

// Either mode can let a fix pass, yet the delegate is called once even when both do. The standard
// filter measures from the last fix delivered, not the last one seen, so small moves add up until
// they reach distanceFilter. A starting fix skips that filter.
void LocationManager::deliver(const Location& fix, bool startingFix) {
  bool pass = false;
  if (updating_) {
    pass = startingFix || !location_ || distanceFilter <= 0 || fix.distanceFromLocation(*location_) >= distanceFilter;
  }
  // Checked even if the fix already passed, to keep lastSignificant_ up to date; it moves only
  // when this test succeeds.
  if (significant_ &&
      (!lastSignificant_ || fix.distanceFromLocation(*lastSignificant_) >= kSignificantChangeDistance)) {
    pass = true;
    lastSignificant_ = fix;
  }
  if (!pass) return;
  std::optional<Location> old = location_;
  // Stored before the call, so a delegate asking for location() sees the new fix while old still
  // holds the previous one.
  location_ = fix;
  if (auto d = delegate_.lock()) d->didUpdateToLocation(*this, fix, old);
}

void LocationManager::fail(const Error& error) {
  // The mode flags stay as they are after a failure, so later fixes keep coming.
  if (!updating_ && !significant_) return;
  if (auto d = delegate_.lock()) d->didFailWithError(*this, error);
}

}  // namespace platform
