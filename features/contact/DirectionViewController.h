// The directions tab: the business's places, pulled to refresh; a tap opens
// driving directions from the user's position to the place in the maps
// service. The screen takes one recent position of its own while it lives.
#pragma once
#include <memory>
#include <string>

#include "features/contact/ContactList.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/services/location/LocationManager.h"
#include "platform/ui/AlertView.h"

namespace zv {

class DirectionViewController : public ContactList<PullToRefreshTableViewController>,
                                public platform::LocationManagerDelegate {
 public:
  ZV_CLASS_NAME(DirectionViewController, PullToRefreshTableViewController)
  // A position is taken when its age, cut to whole seconds, is at most this.
  static constexpr int kMaxFixAgeSeconds = 4;

  ~DirectionViewController() override;

  std::shared_ptr<platform::LocationManager> locationManager;
  bool m_foundLocation = false;
  float m_curLatitude = 0;
  float m_curLongitude = 0;

  // direction_list.php with the app code, tab_id and version 4.
  std::string directionsFeedURL() const;
  // The maps service's route from the position to the row's latitude and
  // longitude, read as numbers; "" when the row has no valid place.
  static std::string mapsURL(double fromLatitude, double fromLongitude, const platform::Value& row);

  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  void actOnRow(const platform::Value& item) override { btnDirections(item); }
  void actOnSingleRow(const platform::Value& item) override;
  void btnDirections(const platform::Value& item);

  void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                           const std::optional<platform::Location>& oldLocation) override;
  void didFailWithError(platform::LocationManager& manager, const platform::Error& error) override;
  using ContactList<PullToRefreshTableViewController>::didFailWithError;

 private:
  void stopLocating();
  void showNoLocation();
  // The single row's directions, held until the first position is taken.
  std::optional<platform::Value> waitingRow_;
  std::shared_ptr<platform::AlertView> alert_;
};

}  // namespace zv
