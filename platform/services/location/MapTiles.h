// Map tiles in the usual z/x/y scheme: the world in Web Mercator cut into
// 2^z x 2^z squares of 256 pixels at zoom z, x growing east from the date
// line and y growing south from about 85 degrees north. The map view asks a
// tile source for the squares it shows; where the pictures come from (a
// tile address, a cache) is the source's business.
#pragma once
#include <functional>
#include <memory>

#include "platform/services/location/Location.h"

namespace platform {

class Image;

struct TileKey {
  int z = 0;
  int x = 0;
  int y = 0;
  auto operator<=>(const TileKey&) const = default;
};

namespace tiles {

constexpr int kTileSize = 256;  // pixels of a tile's side
constexpr int kMaxZoom = 18;
// The latitude where Web Mercator squares the world off.
constexpr double kMaxLatitude = 85.0511287798;

// Tiles across at zoom z.
inline int tileCount(int z) { return 1 << z; }
// Where a coordinate falls, in tiles from the north-west corner (fractional;
// x is not wrapped, so longitudes past the date line run on past 2^z).
double tileXAt(double longitude, int z);
double tileYAt(double latitude, int z);
// The tile holding a coordinate: x wrapped into 0..2^z-1 (longitude 180 is
// the date line again, tile 0), latitude held within Web Mercator's range.
TileKey tileFor(Coordinate c, int z);
// The west edge of column x and the north edge of row y, in degrees.
double tileLongitude(double x, int z);
double tileLatitude(double y, int z);
// The zoom whose tiles show lonSpan degrees across widthPoints points at
// about their own size; 0..kMaxZoom.
int zoomFor(double longitudeSpan, double widthPoints);

}  // namespace tiles

// Hands the map view tile pictures. done runs later on the main loop, never
// inside loadTile, with the picture or nullptr when there is none.
class MapTileSource {
 public:
  using TileDone = std::function<void(std::shared_ptr<Image>)>;
  virtual ~MapTileSource() = default;
  virtual void loadTile(const TileKey& tile, TileDone done) = 0;
};

}  // namespace platform
