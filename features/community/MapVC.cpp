/*
 * Turns the wall's posts into map pins and supplies the views that draw them. setMapData makes a
 * pin of each post that has both coordinates and passes them to addAnnotations, which puts them in
 * place of the old ones and moves the map to the first. viewForAnnotation then answers the map's
 * requests with a reused or new pin view. The map view is made by the builder that
 * registerInterfaceFile adds, so that has to run before the screen's view is loaded.
 */
#include "features/community/MapVC.h"

#include <cmath>
#include <cstdlib>

#include "features/community/FanwallAnnotation.h"
#include "features/community/FanwallAnnotationView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

constexpr double kMapMetresPerDegree = 111320.0;

// A coordinate as the server sends it, read as a single-precision number;
// nothing for an empty or missing value.
std::optional<float> mapCoordinateOf(const platform::Value& post, const char* key) {
  const platform::Value* value = platform::find(post, key);
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_number()) return static_cast<float>(value->get<double>());
  std::string text = platform::stringValue(*value);
  if (text.empty()) return std::nullopt;
  // The leading number counts and the rest is ignored: "51.5 N" gives 51.5.
  return std::strtof(text.c_str(), nullptr);
}

}  // namespace

MapVC::MapVC() { layoutName = kInterfaceFile; }

MapVC::~MapVC() {
  // The map may be held elsewhere for longer than this screen, and must not keep it as its
  // delegate.
  if (mapView) mapView->setDelegate({});
}

void MapVC::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder& owner) {
    platform::Size size = wallChildViewSize();
    auto view = std::make_shared<platform::View>(Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::clear();
    if (auto* screen = dynamic_cast<MapVC*>(&owner)) {
      screen->mapView = std::make_shared<platform::MapView>(Rect(0, 0, size.width, size.height));
      screen->mapView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
      view->addSubview(screen->mapView);
    }
    return view;
  });
}

bool MapVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void MapVC::setMapData(const std::vector<platform::Value>& list) {
  if (list.empty()) return;
  // Posts can be handed over before the screen was ever shown; loading the view runs the builder
  // that makes mapView.
  if (!isViewLoaded()) view();
  if (!mapView) return;
  mapView->setDelegate(weakAs<platform::MapViewDelegate>());
  mapView->setShowsUserLocation(true);
  std::vector<std::shared_ptr<platform::MapAnnotation>> pins;
  for (const auto& post : list) {
    auto latitude = mapCoordinateOf(post, "latitude");
    auto longitude = mapCoordinateOf(post, "longitude");
    if (!latitude || !longitude) continue;
    pins.push_back(FanwallAnnotation::waypointWithLatitude(platform::Coordinate{*latitude, *longitude},
                                                           platform::stringValue(post, "name"),
                                                           platform::stringValue(post, "image")));
  }
  addAnnotations(pins);
}

void MapVC::addAnnotations(const std::vector<std::shared_ptr<platform::MapAnnotation>>& pins) {
  if (!mapView) return;
  mapView->setShowsUserLocation(true);
  if (pins.empty()) return;
  // The map lists the user's own position among its annotations, and that one has to survive the
  // exchange of pins.
  std::vector<std::shared_ptr<platform::MapAnnotation>> shown;
  for (const auto& a : mapView->annotations())
    if (a != mapView->userLocation()) shown.push_back(a);
  mapView->removeAnnotations(shown);
  mapView->addAnnotations(pins);
  didAddAnnotationViews(pins);
}

std::shared_ptr<platform::AnnotationView> MapVC::viewForAnnotation(platform::MapView& map,
                                                                   const std::shared_ptr<platform::MapAnnotation>& a) {
  // Other annotations, such as the user's position, get no view from this screen.
  if (!std::dynamic_pointer_cast<FanwallAnnotation>(a)) return nullptr;
  auto pin = std::dynamic_pointer_cast<FanwallAnnotationView>(
      map.dequeueReusableAnnotationView(FanwallAnnotationView::kReuseIdentifier));
  if (pin) {
    pin->showAnnotation(a);
    return pin;
  }
  pin = std::make_shared<FanwallAnnotationView>(a, FanwallAnnotationView::kReuseIdentifier);
  pin->canShowCallout = true;
  // The constructor only notes the address, so a new pin's read starts here; a reused pin starts
  // its own in showAnnotation.
  pin->loadPreview();
  return pin;
}

void MapVC::didAddAnnotationViews(const std::vector<std::shared_ptr<platform::MapAnnotation>>& added) {
  if (added.empty() || !mapView) return;
  platform::Coordinate centre = added.front()->coordinate();
  double latitudeSpan = kRegionMetres / kMapMetresPerDegree;
  // A degree of longitude narrows with the cosine of the latitude. 1800 m is about 0.0162 degrees
  // of latitude everywhere, but at 60 degrees north, where the cosine is 0.5, it takes about
  // 0.0323 degrees of longitude.
  double longitudeSpan = kRegionMetres / (kMapMetresPerDegree * std::cos(centre.latitude * M_PI / 180.0));
  mapView->setRegion(platform::CoordinateRegion{centre, {latitudeSpan, longitudeSpan}}, true);
}

}  // namespace zv
