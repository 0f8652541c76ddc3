// A map of annotations: the region it shows (adapted to its own proportions),
// pins placed by coordinate, selection with callouts, the user's position
// from a location manager, and a zoom that fits every annotation. Under the
// pins it shows the z/x/y tiles of its tile source, asked for as the region
// comes into view and drawn as they arrive; without a source (or where a
// tile has not come) the renderer draws a neutral grid, with a scale when
// there is no source at all. The driver sees the pins and callouts only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/services/location/AnnotationView.h"
#include "platform/services/location/LocationManager.h"
#include "platform/services/location/MapAnnotation.h"
#include "platform/services/location/MapTiles.h"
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
  // The region widened on one axis to the view's proportions, measured on
  // the ground (a degree of longitude counts cos(latitude) of one of latitude).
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

  // Where tiles come from: the map's own source, else the process-wide one
  // the app's settings install; neither: no tiles. Main thread.
  static void setDefaultTileSource(std::shared_ptr<MapTileSource> source);
  static std::shared_ptr<MapTileSource> defaultTileSource();
  void setTileSource(std::shared_ptr<MapTileSource> source);
  std::shared_ptr<MapTileSource> tileSource() const;

  struct PlacedTile {
    TileKey key;
    Rect rect;                     // in the map's own coordinates
    std::shared_ptr<Image> image;  // null until it has come (or when there is none)
  };
  // The zoom of the tiles for the region shown, and the tiles covering it.
  int tileZoom() const;
  std::vector<PlacedTile> visibleTiles() const;
  // Some tile asked for has not come yet.
  bool isLoadingTiles() const { return !pendingTiles_.empty(); }
  // Asks again for the tiles in view that it does not hold: a map out of
  // every window lets its tiles go once all maps hold too many.
  void requestMissingTiles();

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
  void requestVisibleTiles();
  void tileArrived(const TileKey& key, std::uint64_t generation, std::shared_ptr<Image> image);
  void releaseTilesOfMapsOutOfSight() const;
  void letTilePixelsGo(const std::set<TileKey>* keep);

  std::weak_ptr<MapViewDelegate> delegate_;
  CoordinateRegion region_{{0, 0}, {180, 360}};
  std::vector<Pin> pins_;
  std::vector<std::shared_ptr<AnnotationView>> reusable_;
  std::shared_ptr<MapAnnotation> selected_;
  std::shared_ptr<View> callout_;
  bool showsUser_ = false;
  std::shared_ptr<MapUserLocation> user_ = std::make_shared<MapUserLocation>();
  std::shared_ptr<LocationManager> locationManager_;
  // Tiles of the source in use; generation_ tells an old source's late answers apart.
  std::shared_ptr<MapTileSource> tileSource_;
  std::shared_ptr<MapTileSource> tilesFrom_;
  std::uint64_t generation_ = 0;
  std::map<TileKey, std::shared_ptr<Image>> tiles_;  // null: the source had none
  std::set<TileKey> pendingTiles_;
};

}  // namespace platform
