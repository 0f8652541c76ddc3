/*
 * Converts degrees to fractional tile positions and back by the Web Mercator formulas, and picks a
 * zoom for a span. tileFor wraps and floors what the two forward functions give; the inverses undo
 * them.
 */
#include "platform/services/location/MapTiles.h"

#include <algorithm>
#include <cmath>

namespace platform::tiles {

double tileXAt(double longitude, int z) { return (longitude + 180.0) / 360.0 * tileCount(z); }

double tileYAt(double latitude, int z) {
  double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * M_PI / 180.0;
  return (1.0 - std::asinh(std::tan(lat)) / M_PI) / 2.0 * tileCount(z);
}

TileKey tileFor(Coordinate c, int z) {
  z = std::clamp(z, 0, kMaxZoom);
  int n = tileCount(z);
  if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude)) return {z, 0, 0};
  double fx = std::fmod(tileXAt(c.longitude, z), n);
  if (fx < 0) fx += n;
  // Adding n to a tiny negative remainder can round to n itself, one column too far.
  int x = std::min(static_cast<int>(std::floor(fx)), n - 1);
  int y = std::clamp(static_cast<int>(std::floor(tileYAt(c.latitude, z))), 0, n - 1);
  return {z, x, y};
}

double tileLongitude(double x, int z) { return x / tileCount(z) * 360.0 - 180.0; }

double tileLatitude(double y, int z) {
  return std::atan(std::sinh(M_PI * (1.0 - 2.0 * y / tileCount(z)))) * 180.0 / M_PI;
}

int zoomFor(double longitudeSpan, double widthPoints) {
  // Written as !(a > 0) so that NaN is turned away too.
  if (!(longitudeSpan > 0) || !(widthPoints > 0) || !std::isfinite(longitudeSpan) || !std::isfinite(widthPoints))
    return 0;
  // 0.005 degrees across 320 points: log2(72000 * 1.25) is about 16.46, so 16.
  double z = std::log2(360.0 / longitudeSpan * widthPoints / kTileSize);
  return std::clamp(static_cast<int>(std::lround(z)), 0, kMaxZoom);
}

}  // namespace platform::tiles
