// The wall's posts as pins on a map, one of the wall manager's three views
// side by side: each post with a position is a pin showing the poster's
// picture, its callout the poster's name. Built by the interface file
// "MapVC"; the manager hands it the posts.
#pragma once
#include <memory>
#include <vector>

#include "features/community/WallPostVCDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class MapVC : public platform::ViewController, public platform::MapViewDelegate {
 public:
  ZV_CLASS_NAME(MapVC, ViewController)
  static constexpr const char* kInterfaceFile = "MapVC";
  // The region the map moves to around the first pin, in metres.
  static constexpr double kRegionMetres = 1800;
  MapVC();
  ~MapVC() override;
  static void registerInterfaceFile();

  std::weak_ptr<WallPostVCDelegate> delegate;
  std::shared_ptr<platform::MapView> mapView;

  // The posts' pins in place of the map's; an empty list keeps the pins shown.
  virtual void setMapData(const std::vector<platform::Value>& list);
  void addAnnotations(const std::vector<std::shared_ptr<platform::MapAnnotation>>& pins);
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  std::shared_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView& map,
                                                              const std::shared_ptr<platform::MapAnnotation>& a) override;
  // After pins were added: the map centres on the first, 1800 m across.
  void didAddAnnotationViews(const std::vector<std::shared_ptr<platform::MapAnnotation>>& added);
};

}  // namespace zv
