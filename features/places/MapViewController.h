// A map screen that other screens open to show one place (a pin in a close
// view) or several points (all in view), with "Get Here" for directions from
// the user's position through the system maps service. It loads no feed:
// the opening screen presents it, then gives it its points.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/places/Annotation.h"
#include "features/places/PlaceDirections.h"
#include "platform/foundation/Value.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

namespace zv {

class MapViewController : public platform::ViewController,
                          public MyCLControllerDelegate,
                          public platform::ActionSheetDelegate {
 public:
  ZV_CLASS_NAME(MapViewController, ViewController)
  static constexpr const char* kInterfaceFile = "MapViewController";
  // Each way, around one place.
  static constexpr double kPlaceSpan = 0.005;
  // Added to the box of several points, so a single one still shows a street.
  static constexpr double kPointsMargin = 0.0005;

  MapViewController();
  ~MapViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::MapView> mapView;
  std::shared_ptr<Annotation> placemark;
  // The place's record, read by the directions ("latitude", "longitude", "addresses").
  platform::Value dict;
  // The box of the points added with addLocation. A point on the equator or
  // the prime meridian is a bound like any other: hasBounds says whether
  // the box holds any point yet.
  double minLat = 0, maxLat = 0, minLong = 0, maxLong = 0;
  bool hasBounds = false;
  places::UserPosition position;

  void setDict(const platform::Value& record) { dict = record; }
  // One place: a centred pin, span kPlaceSpan.
  void setLocation(double latitude, double longitude, const std::string& title, const std::string& subtitle);
  // One more point; the map shows every point added.
  void addLocation(double latitude, double longitude, const std::string& title, const std::string& subtitle);
  // The region the points ask for, before the map fits it to its proportions.
  platform::CoordinateRegion pointsRegion() const;
  // "Get Here".
  void openGoogleMap();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  bool locationUpdate(const platform::Location& location) override;
  void locationError(const platform::Error& error) override;
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

 private:
  // Where directions go when the record names no place: the first point
  // added, else the single place.
  std::optional<platform::Coordinate> firstPoint_;
  bool placed_ = false;
  std::shared_ptr<platform::ActionSheet> chooser_;
};

}  // namespace zv
