// The device's position for one screen or finder: start and stop updates
// (standard or significant changes), with a desired accuracy and a distance
// filter; fixes and failures reach the delegate on the main loop. Positions
// come from LocationSource.
#pragma once
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/services/location/Location.h"
#include "platform/services/location/LocationSource.h"

namespace platform {

inline const char* const kLocationErrorDomain = "LocationError";
enum LocationErrorCode { kLocationErrorLocationUnknown = 0, kLocationErrorDenied = 1 };

inline constexpr double kDistanceFilterNone = -1;
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;
inline constexpr double kLocationAccuracyKilometer = 1000;
inline constexpr double kLocationAccuracyThreeKilometers = 3000;
// How far the device moves before a significant-change update.
inline constexpr double kSignificantChangeDistance = 500;

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateToLocation(LocationManager&, const Location& /*newLocation*/,
                                   const std::optional<Location>& /*oldLocation*/) {}
  virtual void didFailWithError(LocationManager&, const Error&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static std::shared_ptr<LocationManager> create();
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  double desiredAccuracy = kLocationAccuracyBest;  // metres
  double distanceFilter = kDistanceFilterNone;     // metres

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

  // With services off or access denied, the delegate gets a kLocationErrorDenied
  // failure instead. Starting again while running changes nothing.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  void startMonitoringSignificantLocationChanges();
  void stopMonitoringSignificantLocationChanges();
  bool isUpdatingLocation() const { return updating_; }
  bool isMonitoringSignificantLocationChanges() const { return significant_; }

  // The last fix this manager received.
  const std::optional<Location>& location() const { return location_; }

  static bool locationServicesEnabled() { return LocationSource::shared().servicesEnabled(); }
  static AuthorizationStatus authorizationStatus() { return LocationSource::shared().authorizationStatus(); }

 private:
  friend class LocationSource;
  LocationManager() = default;
  bool begin();
  void end();
  void deliver(const Location& fix, bool startingFix);
  void fail(const Error& error);

  std::weak_ptr<LocationManagerDelegate> delegate_;
  bool updating_ = false;
  bool significant_ = false;
  std::optional<Location> location_;
  std::optional<Location> lastSignificant_;
  // Bumped by every stop, so fixes queued before it are dropped.
  unsigned generation_ = 0;
};

}  // namespace platform
