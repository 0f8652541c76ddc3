// The map the check-in coupons open when the user is not near enough: one
// pin per check-in point and the user's own position. It is the least of
// the map screen these screens need (pins added one by one, the view
// covering all of them); the information tabs' full map screen takes its
// place once both live in one tree.
#pragma once
#include <memory>
#include <string>

#include "platform/services/location/MapView.h"
#include "platform/ui/ViewController.h"

namespace zv::coupons {

class MapViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(MapViewController, ViewController)
  // Added to each side of the pins' extent so a single pin still shows a street.
  static constexpr double kSpanMargin = 0.0005;

  MapViewController() = default;
  // Builds the map in code: the interface file of that name belongs to the
  // full map screen.
  void loadView() override;

  // A pin, and the visible region widened to every pin so far.
  void addLocation(double latitude, double longitude, const std::string& title, const std::string& subtitle);

  std::shared_ptr<platform::MapView> mapView;

 private:
  bool hasPins_ = false;
  platform::Coordinate low_, high_;
};

}  // namespace zv::coupons
