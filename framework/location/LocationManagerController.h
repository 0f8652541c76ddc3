// The coarse, process-wide location finder for check-in style questions: a
// screen starts it, it asks the platform again every 2 s until a fresh fix
// arrives and keeps that fix. It owns itself for the life of the process;
// the application stops it on entering the background.
#pragma once
#include <memory>
#include <optional>

#include "platform/foundation/Timer.h"
#include "platform/services/location/LocationManager.h"

namespace zv {

class LocationManagerControllerDelegate {
 public:
  virtual ~LocationManagerControllerDelegate() = default;
  // Every fix, stale ones included.
  virtual void locationUpdate(const platform::Location& /*location*/) {}
};

class LocationManagerController : public platform::LocationManagerDelegate,
                                  public std::enable_shared_from_this<LocationManagerController> {
 public:
  static std::shared_ptr<LocationManagerController> sharedInstance();
  // Drops the instance so the next sharedInstance() makes a new one.
  static void resetForTesting();

  LocationManagerController(const LocationManagerController&) = delete;
  LocationManagerController& operator=(const LocationManagerController&) = delete;
  ~LocationManagerController() override;

  // Does nothing but clear m_foundLocation when location services are off.
  void startLocationFinding();
  void stopLocationFinding();

  // Held weakly: a screen that closes without clearing it is never called.
  void setDelegate(std::weak_ptr<LocationManagerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationManagerControllerDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<platform::LocationManager> locationManager;
  // The last fresh fix.
  std::optional<platform::Location> location;
  bool m_foundLocation = false;

  void didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                           const std::optional<platform::Location>& oldLocation) override;
  void didFailWithError(platform::LocationManager&, const platform::Error& error) override;

 private:
  LocationManagerController();
  void stopTimer();

  std::weak_ptr<LocationManagerControllerDelegate> delegate_;
  std::shared_ptr<platform::Timer> restartTimer_;
};

}  // namespace zv
