// Where positions come from: the runner (--location, its "location"
// command) or a test sets the device's position here, and every location
// manager that is updating hears of it on the main loop. It also holds the
// services switch, the authorisation and injected failures.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/system/Authorization.h"
#include "platform/services/location/Location.h"

namespace platform {

class LocationManager;

class LocationSource {
 public:
  static LocationSource& shared();
  void reset();

  // A live position: each fix handed out carries the clock's current time.
  void setLocation(Coordinate coordinate, double horizontalAccuracy = 10);
  // A fix with its own time stamp (a cached, possibly stale, fix).
  void setLocation(const Location& fix);
  void clearLocation();
  // The fix a manager would get now, if any.
  std::optional<Location> currentFix() const;

  // Every updating manager's delegate gets the error; updates go on.
  void failWithError(const Error& error);

  void setServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }
  bool servicesEnabled() const { return servicesEnabled_; }
  void setAuthorizationStatus(AuthorizationStatus status) { authorization_ = status; }
  AuthorizationStatus authorizationStatus() const { return authorization_; }

 private:
  friend class LocationManager;
  LocationSource() = default;
  void attach(const std::shared_ptr<LocationManager>& manager);
  void detach(const LocationManager* manager);
  void broadcast();
  std::vector<std::weak_ptr<LocationManager>> managers_;
  std::optional<Location> fix_;
  bool live_ = false;
  bool servicesEnabled_ = true;
  AuthorizationStatus authorization_ = AuthorizationStatus::NotDetermined;
};

}  // namespace platform
