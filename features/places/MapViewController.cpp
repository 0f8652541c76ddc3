/*
 * Drives a map screen whose pins other screens supply, either as one movable pin or as a growing
 * set of points. Loading the view creates the pin and asks the shared location finder for fixes,
 * which arrive through locationUpdate and collect in position. "Get Here" combines that position
 * with a destination taken from dict or, failing that, from the pins. setLocation has no effect
 * until viewDidLoad has created the pin.
 */
#include "features/places/MapViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/helpers/DeviceLinks.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"

namespace zv {

MapViewController::MapViewController() : ViewController(kInterfaceFile) {}

MapViewController::~MapViewController() { places::stopFinding(this); }

std::shared_ptr<platform::View> MapViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 416));
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto map = std::make_shared<platform::MapView>(platform::Rect(0, 0, 320, 416));
  map->autoresizingMask = view->autoresizingMask;
  view->addSubview(map);
  // The map is handed over only when the owner is this kind of screen; another owner still gets
  // the view, but has to find the map itself.
  if (auto* screen = dynamic_cast<MapViewController*>(&owner)) screen->mapView = map;
  return view;
}

void MapViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(localizedString("Map"));
  placemark = std::make_shared<Annotation>();
  // The view can load again after viewDidUnload. Clearing the flag makes "Get Here" wait for a new
  // fix instead of using the previous one.
  position.m_foundLocation = false;
  std::weak_ptr<MapViewController> weak = sharedAs<MapViewController>();
  // The posted task holds the screen weakly, so a pending start does not keep a closed screen
  // alive.
  places::startFinding(weakAs<MyCLControllerDelegate>(), [weak] {
    if (auto self = weak.lock()) self->position.counter = 0;
  });
}

void MapViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  std::weak_ptr<MapViewController> weak = sharedAs<MapViewController>();
  places::installGetHere(*this, [weak] {
    if (auto self = weak.lock()) self->openGoogleMap();
  });
}

void MapViewController::viewDidUnload() {
  ViewController::viewDidUnload();
  mapView.reset();
  placemark.reset();
}

bool MapViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Device::isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

void MapViewController::setLocation(double latitude, double longitude, const std::string& title,
                                    const std::string& subtitle) {
  // Both are missing before the view loads and after viewDidUnload; the call is then dropped and
  // placed_ stays as it was.
  if (!mapView || !placemark) return;
  for (const auto& selected : mapView->selectedAnnotations()) mapView->deselectAnnotation(selected, false);
  placemark->setCoordinate({latitude, longitude});
  placemark->setTitle(title);
  placemark->setSubtitle(subtitle);
  placed_ = true;
  mapView->addAnnotation(placemark);
  mapView->setRegion({{latitude, longitude}, {kPlaceSpan, kPlaceSpan}}, true);
}

void MapViewController::addLocation(double latitude, double longitude, const std::string& title,
                                    const std::string& subtitle) {
  // The first point sets all four bounds, because widening from the initial zeros would pull 0,0
  // into the box.
  if (!hasBounds) {
    minLat = maxLat = latitude;
    minLong = maxLong = longitude;
    hasBounds = true;
    firstPoint_ = platform::Coordinate{latitude, longitude};
  } else {
    minLat = std::min(minLat, latitude);
    maxLat = std::max(maxLat, latitude);
    minLong = std::min(minLong, longitude);
    maxLong = std::max(maxLong, longitude);
  }
  // Without a map the box and first point are still recorded, so directions can use them, but this
  // point gets no pin.
  if (!mapView) return;
  mapView->addAnnotation(std::make_shared<Annotation>(platform::Coordinate{latitude, longitude}, title, subtitle));
  mapView->setRegion(pointsRegion(), true);
}

platform::CoordinateRegion MapViewController::pointsRegion() const {
  // Points at 10,20 and 10.02,20.04 give the centre 10.01,20.02 and spans of 0.0205 and 0.0405.
  return {{(minLat + maxLat) / 2, (minLong + maxLong) / 2},
          {maxLat - minLat + kPointsMargin, maxLong - minLong + kPointsMargin}};
}

void MapViewController::openGoogleMap() {
  if (!position.m_foundLocation) {
    places::showNoLocation();
    return;
  }
  // The destination is picked in order: a chooser for several addresses, the record's own
  // coordinates, the first added point, then the single pin.
  if (places::hasAddressChooser(dict)) {
    chooser_ = places::showAddressChooser(dict, sharedAs<platform::ActionSheetDelegate>(), view());
    return;
  }
  if (platform::isNonEmptyString(dict, "latitude")) {
    places::openDirections(position, dict.value("latitude", platform::Value()),
                           dict.value("longitude", platform::Value()));
    return;
  }
  std::optional<platform::Coordinate> to = firstPoint_;
  // placed_ is needed because the pin exists from viewDidLoad on, before it has been given a
  // place.
  if (!to && placed_ && placemark) to = placemark->coordinate();
  if (!to) return;
  platform::Application::shared().openURL(
      directionsLink(position.m_curLatitude, position.m_curLongitude, to->latitude, to->longitude));
}

void MapViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Only the sheet opened last may answer; any other is ignored.
  if (&sheet != chooser_.get()) return;
  chooser_.reset();
  if (const platform::Value* address = places::chosenAddress(dict, sheet, buttonIndex))
    places::openDirections(position, address->value("latitude", platform::Value()),
                           address->value("longitude", platform::Value()));
}

bool MapViewController::locationUpdate(const platform::Location& location) { return position.take(location); }

void MapViewController::locationError(const platform::Error&) { places::showLocationError(); }

}  // namespace zv
