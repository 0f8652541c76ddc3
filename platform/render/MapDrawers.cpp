// How maps look: the tiles that have come, over a neutral grid that stands in
// for those that have not (with a scale bar when the map has no tiles at
// all), and the pins standing on their points.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/Renderer.h"
#include "platform/render/StandardDrawers.h"
#include "platform/services/location/AnnotationView.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/Image.h"

namespace platform {
namespace {

constexpr double kMetresPerDegreeLatitude = 111320.0;
// The grid's cells are at least this wide, so the grid never turns to hatching.
constexpr double kSmallestGridCell = 48;

const Color kGridLine = Color::rgba(0.82, 0.81, 0.77);
const Color kScaleInk = Color::white(0.2);

// Metres across one point at the map's centre, east-west.
double metresPerPoint(const MapView& map) {
  double w = map.frame().width();
  const CoordinateRegion& r = map.region();
  if (!(w > 0) || !(r.span.longitudeDelta > 0)) return 0;
  double metres = r.span.longitudeDelta * kMetresPerDegreeLatitude * std::cos(r.center.latitude * M_PI / 180.0);
  return std::abs(metres) / w;
}

// The round length (1, 2 or 5 times a power of ten metres) of at least
// minimumPoints on the map.
double roundLength(double metresPerPoint, double minimumPoints) {
  double wanted = metresPerPoint * minimumPoints;
  double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power >= wanted) return step * power;
  return 10 * power;
}

std::string lengthText(double metres) {
  char text[32];
  if (metres >= 1000)
    std::snprintf(text, sizeof text, "%g km", metres / 1000);
  else
    std::snprintf(text, sizeof text, "%g m", metres);
  return text;
}

// Lines a round length apart, fixed to the ground so they move with the map.
void drawGrid(MapView& map, Painter& p, double cellMetres, double mpp) {
  double w = map.frame().width(), h = map.frame().height();
  double cell = cellMetres / mpp;  // points
  const CoordinateRegion& r = map.region();
  double metresPerDegreeLongitude = kMetresPerDegreeLatitude * std::cos(r.center.latitude * M_PI / 180.0);
  double westMetres = (r.center.longitude - r.span.longitudeDelta / 2) * metresPerDegreeLongitude;
  double northMetres = (r.center.latitude + r.span.latitudeDelta / 2) * kMetresPerDegreeLatitude;
  double pointsPerMetreNorth = h / (r.span.latitudeDelta * kMetresPerDegreeLatitude);
  double firstX = (std::ceil(westMetres / cellMetres) * cellMetres - westMetres) / mpp;
  for (double x = firstX; x < w; x += cell) p.line({std::round(x) + 0.5, 0}, {std::round(x) + 0.5, h}, kGridLine);
  double cellDown = cellMetres * pointsPerMetreNorth;
  if (!(cellDown >= 4)) return;
  double firstY = (northMetres - std::floor(northMetres / cellMetres) * cellMetres) * pointsPerMetreNorth;
  for (double y = firstY; y < h; y += cellDown) p.line({0, std::round(y) + 0.5}, {w, std::round(y) + 0.5}, kGridLine);
}

void drawScale(MapView& map, Painter& p, double metres, double mpp) {
  double length = metres / mpp;
  double h = map.frame().height();
  Rect box(8, h - 30, length + 12, 22);
  p.fillRect(box, Color::white(1, 0.75), 3);
  double y = box.maxY() - 6, x0 = box.x() + 6, x1 = x0 + length;
  p.line({x0, y}, {x1, y}, kScaleInk, 2);
  p.line({x0, y - 5}, {x0, y + 1}, kScaleInk, 1.5);
  p.line({x1, y - 5}, {x1, y + 1}, kScaleInk, 1.5);
  p.text(lengthText(metres), Rect(x0, box.y() + 1, std::max(length, 60.0), 12), Font::systemFont(10), kScaleInk);
}

void drawMap(MapView& map, Painter& p) {
  double mpp = metresPerPoint(map);
  bool tiled = map.tileSource() != nullptr;
  if (mpp > 0 && std::isfinite(mpp)) drawGrid(map, p, roundLength(mpp, kSmallestGridCell), mpp);
  if (tiled) {
    // What was let go while the map was out of sight comes back for the next picture.
    map.requestMissingTiles();
    // Edges on whole pixels, so neighbouring tiles meet without a seam.
    double scale = p.scale();
    auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    for (const auto& tile : map.visibleTiles()) {
      if (!tile.image) continue;
      const Rect& r = tile.rect;
      double x = snap(r.minX()), y = snap(r.minY());
      p.image(*tile.image, Rect(x, y, snap(r.maxX()) - x, snap(r.maxY()) - y));
    }
  } else if (mpp > 0 && std::isfinite(mpp) && map.frame().width() > 120) {
    drawScale(map, p, roundLength(mpp, 60), mpp);
  }
}

Color pinColour(PinColor colour) {
  switch (colour) {
    case PinColor::Green: return Color::rgba(0.2, 0.7, 0.25);
    case PinColor::Purple: return Color::rgba(0.6, 0.3, 0.8);
    case PinColor::Red: break;
  }
  return Color::rgba(0.88, 0.16, 0.14);
}

// A pin's foot is the middle of its bottom edge, where the map stands it.
void drawPin(AnnotationView& pin, Painter& p) {
  double w = pin.frame().width(), h = pin.frame().height();
  if (pin.image) {
    Size s = pin.image->size();
    p.image(*pin.image, Rect((w - s.width) / 2, h - s.height, s.width, s.height));
    return;
  }
  Point foot{w / 2, h};
  if (pin.reuseIdentifier() == "UserLocation") {
    p.fillCircle({foot.x, foot.y - 8}, 8, Color::whiteColor());
    p.fillCircle({foot.x, foot.y - 8}, 6, Color::rgba(0.16, 0.45, 0.9));
    return;
  }
  double radius = std::min(7.0, w / 2 - 1);
  Point head{foot.x, radius + 2};
  p.line({foot.x, head.y}, foot, Color::white(0.35), 2);
  Color colour = pinColour(pin.pinColor);
  p.fillCircle(head, radius + 1, Painter::shade(colour, -0.45));
  p.fillCircle(head, radius, colour);
  p.fillCircle({head.x - radius * 0.35, head.y - radius * 0.35}, radius * 0.3, Color::white(1, 0.6));
}

}  // namespace

void registerMapDrawers() {
  Renderer::registerDrawer<MapView>(drawMap);
  Renderer::registerDrawer<AnnotationView>(drawPin);
}

}  // namespace platform
