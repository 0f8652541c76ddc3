// A map of annotations: the region it shows (adapted to its own proportions),
// pins placed by coordinate, selection with callouts, the user's position
// from a location manager, and a zoom that fits every annotation. It draws
// no tiles: the renderer and the driver see the pins and callouts.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/services/location/AnnotationView.h"
#include "platform/services/location/LocationManager.h"
#include "platform/services/location/MapAnnotation.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
  Coordinate center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;
};

enum class MapType { Standard, Satellite, Hybrid };

class MapView;

class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // viewForAnnotation: null takes the map's own pin.
  virtual std::shared_ptr<AnnotationView> viewForAnnotation(MapView&, const std::shared_ptr<MapAnnotation>&) {
    return nullptr;
  }
  virtual void didSelectAnnotationView(MapView&, AnnotationView&) {}
  virtual void didDeselectAnnotationView(MapView&, AnnotationView&) {}
  virtual void calloutAccessoryControlTapped(MapView&, AnnotationView&, Control&) {}
  virtual void didUpdateUserLocation(MapView&, const Location&) {}
  virtual void regionDidChange(MapView&, bool /*animated*/) {}
};

// The annotation for the user's own position while showsUserLocation is on.
class MapUserLocation : public MapAnnotation {
 public:
  Coordinate coordinate() const override { return location ? location->coordinate : Coordinate{}; }
  std::string title() const override { return "Current Location"; }
  std::optional<Location> location;
};

class MapView : public View, public LocationManagerDelegate {
 public:
  ZV_CLASS_NAME(MapView, View)
  MapView();
  explicit MapView(Rect frame);
  ~MapView() override;

  void setDelegate(std::weak_ptr<MapViewDelegate> d) { delegate_ = std::move(d); }
  MapType mapType = MapType::Standard;

  const CoordinateRegion& region() const { return region_; }
  // Takes regionThatFits(region).
  void setRegion(const CoordinateRegion& region, bool animated = false);
  void setCenterCoordinate(Coordinate center, bool animated = false);
  Coordinate centerCoordinate() const { return region_.center; }
  // The region widened on one axis to the view's proportions.
  CoordinateRegion regionThatFits(const CoordinateRegion& region) const;

  void addAnnotation(const std::shared_ptr<MapAnnotation>& a);
  void addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& list);
  void removeAnnotation(const std::shared_ptr<MapAnnotation>& a);
  void removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& list);
  // Includes the user's position while it is shown and known.
  std::vector<std::shared_ptr<MapAnnotation>> annotations() const;
  std::shared_ptr<AnnotationView> viewForAnnotation(const std::shared_ptr<MapAnnotation>& a) const;
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

  void selectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool animated = false);
  void deselectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool animated = false);
  std::vector<std::shared_ptr<MapAnnotation>> selectedAnnotations() const;

  // Shows every annotation (the user's position too) with a margin; one
  // annotation is centred at a close span. Nothing to show changes nothing.
  void zoomToFitAnnotations(bool animated = false);

  bool showsUserLocation() const { return showsUser_; }
  void setShowsUserLocation(bool shows);
  const std::shared_ptr<MapUserLocation>& userLocation() const { return user_; }
  bool isUserLocationVisible() const;

  Point convertCoordinate(Coordinate c) const;
  Coordinate convertPoint(Point p) const;

  void layoutSubviews() override;
  std::string dumpDetails() const override;

  void didUpdateToLocation(LocationManager&, const Location& fix, const std::optional<Location>&) override;

 private:
  struct Pin {
    std::shared_ptr<MapAnnotation> annotation;
    std::shared_ptr<AnnotationView> view;
  };
  friend class AnnotationView;
  std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<MapAnnotation>& a);
  void showCallout(const std::shared_ptr<AnnotationView>& view);
  void tapped(AnnotationView& view);

  std::weak_ptr<MapViewDelegate> delegate_;
  CoordinateRegion region_{{0, 0}, {180, 360}};
  std::vector<Pin> pins_;
  std::vector<std::shared_ptr<AnnotationView>> reusable_;
  std::shared_ptr<MapAnnotation> selected_;
  std::shared_ptr<View> callout_;
  bool showsUser_ = false;
  std::shared_ptr<MapUserLocation> user_ = std::make_shared<MapUserLocation>();
  std::shared_ptr<LocationManager> locationManager_;
};

}  // namespace platform
