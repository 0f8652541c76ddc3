/*
 * Holds the device's simulated position, permission and service switch, and spreads changes to the
 * attached location managers. Managers are held weakly and reached through posts on the main loop,
 * each tagged with the manager's generation, so a stop or a destroyed manager cancels what is
 * queued. A post carries no position of its own but reads the current fix when it runs.
 */
#include "platform/services/location/LocationSource.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/services/location/LocationManager.h"

namespace platform {

LocationSource& LocationSource::shared() {
  static LocationSource source;
  return source;
}

// Attached managers are dropped without notice and keep their own state; one hears fixes again
// only after a start that attaches it anew.
void LocationSource::reset() {
  managers_.clear();
  fix_.reset();
  live_ = false;
  servicesEnabled_ = true;
  authorization_ = AuthorizationStatus::NotDetermined;
}

void LocationSource::setLocation(Coordinate coordinate, double horizontalAccuracy) {
  Location fix;
  fix.coordinate = coordinate;
  fix.horizontalAccuracy = horizontalAccuracy;
  fix_ = fix;
  // A live fix has no time of its own; currentFix() stamps it at each read.
  live_ = true;
  broadcast();
}

void LocationSource::setLocation(const Location& fix) {
  fix_ = fix;
  live_ = false;
  broadcast();
}

// Deliveries already queued find no fix and do nothing, while managers keep the last one they
// received.
void LocationSource::clearLocation() { fix_.reset(); }

std::optional<Location> LocationSource::currentFix() const {
  if (!fix_) return std::nullopt;
  Location fix = *fix_;
  // Only the copy is stamped, so a later read gets a later time.
  if (live_) fix.timestamp = RunLoop::main().now();
  return fix;
}

void LocationSource::attach(const std::shared_ptr<LocationManager>& manager) {
  for (const auto& m : managers_) {
    // One entry per manager, even with both modes running; a second would deliver each broadcast
    // twice.
    if (m.lock() == manager) return;
  }
  managers_.push_back(manager);
}

void LocationSource::detach(const LocationManager* manager) {
  std::erase_if(managers_, [&](const std::weak_ptr<LocationManager>& m) {
    auto alive = m.lock();
    // Expired entries go too. A manager detaching from its destructor is removed this way, as its
    // weak reference no longer locks by then.
    return !alive || alive.get() == manager;
  });
}

void LocationSource::broadcast() {
  if (!servicesEnabled_) return;
  for (const auto& weak : managers_) {
    auto manager = weak.lock();
    if (!manager) continue;
    unsigned generation = manager->generation_;
    // Two positions set before the loop runs queue two deliveries, and both read the second one.
    RunLoop::main().post([weak, generation] {
      auto m = weak.lock();
      if (!m || m->generation_ != generation) return;
      // Read when delivered, so a live fix carries the time it reached the manager.
      if (auto fix = LocationSource::shared().currentFix()) m->deliver(*fix, false);
    });
  }
}

void LocationSource::failWithError(const Error& error) {
  for (const auto& weak : managers_) {
    auto manager = weak.lock();
    if (!manager) continue;
    unsigned generation = manager->generation_;
    // The error is copied into the post, so unlike a fix it arrives exactly as it was given.
    RunLoop::main().post([weak, generation, error] {
      auto m = weak.lock();
      if (m && m->generation_ == generation) m->fail(error);
    });
  }
}

}  // namespace platform
