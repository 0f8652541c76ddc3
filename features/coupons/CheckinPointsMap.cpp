/*
 * Shows titled pins on a map and keeps the visible region wide enough for all of them. Each
 * addLocation call makes sure the view exists, adds a pin, stretches the stored south-west and
 * north-east corners to include it and sets the region anew. The corners only ever grow.
 */
#include "features/coupons/CheckinPointsMap.h"

#include <algorithm>

#include "platform/ui/Screen.h"

namespace zv::coupons {
namespace {

class Pin : public platform::MapAnnotation {
 public:
  Pin(platform::Coordinate at, std::string title, std::string subtitle)
      : at_(at), title_(std::move(title)), subtitle_(std::move(subtitle)) {}
  platform::Coordinate coordinate() const override { return at_; }
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }

 private:
  platform::Coordinate at_;
  std::string title_, subtitle_;
};

}  // namespace

void MapViewController::loadView() {
  platform::Rect frame = platform::Screen::main().applicationFrame();
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, frame.width(), frame.height()));
  mapView = std::make_shared<platform::MapView>(root->bounds());
  mapView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  root->addSubview(mapView);
  setView(root);
}

void MapViewController::addLocation(double latitude, double longitude, const std::string& title,
                                    const std::string& subtitle) {
  view();  // the map comes with the view
  if (!mapView) return;
  platform::Coordinate at{latitude, longitude};
  mapView->addAnnotation(std::make_shared<Pin>(at, title, subtitle));
  // Its own flag: a pin on the equator or the meridian is a pin like any other.
  if (!hasPins_) {
    low_ = high_ = at;
    hasPins_ = true;
  }
  // With pins at latitudes 10 and 20 the corners are 10 and 20, the centre is 15 and the span 10
  // plus the margin.
  low_ = {std::min(low_.latitude, latitude), std::min(low_.longitude, longitude)};
  high_ = {std::max(high_.latitude, latitude), std::max(high_.longitude, longitude)};
  platform::CoordinateRegion region;
  region.center = {(low_.latitude + high_.latitude) / 2, (low_.longitude + high_.longitude) / 2};
  // For a single pin the corners coincide, and the margin alone gives the region its size.
  region.span = {high_.latitude - low_.latitude + kSpanMargin, high_.longitude - low_.longitude + kSpanMargin};
  mapView->setRegion(region, true);
}

}  // namespace zv::coupons
