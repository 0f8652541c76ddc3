// The fine, process-wide location finder for maps and distances: it updates
// from creation on and hands every fix to one delegate, which says when it
// has enough. It owns itself for the life of the process.
#pragma once
#include <memory>

#include "platform/services/location/LocationManager.h"

namespace zv {

class MyCLControllerDelegate {
 public:
  virtual ~MyCLControllerDelegate() = default;
  // True: the delegate has enough; it is let go and updates stop.
  virtual bool locationUpdate(const platform::Location& location) = 0;
  // The delegate is let go afterwards; updates go on.
  virtual void locationError(const platform::Error& error) = 0;
};

class MyCLController : public platform::LocationManagerDelegate, public std::enable_shared_from_this<MyCLController> {
 public:
  // Made, and updating, on first use.
  static std::shared_ptr<MyCLController> getLocationFinder();
  // Drops the instance so the next getLocationFinder() makes a new one.
  static void resetForTesting();

  MyCLController(const MyCLController&) = delete;
  MyCLController& operator=(const MyCLController&) = delete;

  // Not kept alive by the finder.
  void setDelegate(std::weak_ptr<MyCLControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MyCLControllerDelegate> delegate() const { return delegate_.lock(); }

  // Callers start updates again through it after a delegate said enough.
  std::shared_ptr<platform::LocationManager> locationManager;

  void didUpdateToLocation(platform::LocationManager&, const platform::Location& newLocation,
                           const std::optional<platform::Location>& oldLocation) override;
  void didFailWithError(platform::LocationManager&, const platform::Error& error) override;

 private:
  MyCLController();
  std::weak_ptr<MyCLControllerDelegate> delegate_;
};

}  // namespace zv
