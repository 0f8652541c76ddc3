/*
 * Turns the part of a request path after the prefix into a PNG map tile. The path is parsed and
 * range-checked first, then the fixture is read and parsed afresh for each request, and the shapes
 * are painted onto a Cairo surface that is encoded into a string. Coordinates go from degrees to
 * pixels relative to the tile's top left corner, so a shape may have points far outside 0 to 256.
 * Nothing is cached or changed between requests.
 */
#include "server/TownTiles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace zvserver {
namespace {

constexpr int kTilePixels = 256;
// Metres per pixel at the equator at zoom 0, in Web Mercator.
constexpr double kEquatorMetresPerPixel = 156543.03392;

// Channels run from 0 to 1, as Cairo takes them.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kLand{0.949, 0.937, 0.914};
constexpr Rgb kWater{0.667, 0.827, 0.875};
constexpr Rgb kStreetEdge{0.78, 0.76, 0.72};
constexpr Rgb kStreet{1.0, 1.0, 1.0};
constexpr Rgb kMainStreet{0.988, 0.839, 0.541};

struct LatLon {
  double lat, lon;
};

std::optional<std::string> readTownFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A number of 1 to maxDigits decimal digits, nothing else.
std::optional<int> tileNumber(const std::string& text, std::size_t maxDigits) {
  // The digit limit also keeps the sum below from overflowing: seven digits reach at most 9999999,
  // well within an int.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Reads [latitude, longitude] pairs in order. A malformed point is skipped and the rest are kept;
// anything but an array gives no points, which the painter then ignores.
std::vector<LatLon> pointsOf(const nlohmann::json& list) {
  std::vector<LatLon> out;
  if (!list.is_array()) return out;
  for (const auto& p : list) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) continue;
    out.push_back({p[0].get<double>(), p[1].get<double>()});
  }
  return out;
}

// Cairo calls this repeatedly with successive pieces of the PNG; closure is the string that
// collects them.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws shapes given in degrees onto one tile. It borrows the Cairo context, which must outlive
// it, and n_ is the number of tiles along each side of the world at the tile's zoom.
class TilePainter {
 public:
  TilePainter(cairo_t* cr, const TownTiles::Tile& tile) : cr_(cr), tile_(tile), n_(double(1 << tile.z)) {}

  // Pixel position in the tile of a coordinate, by Web Mercator.
  std::pair<double, double> pixelOf(const LatLon& c) const {
    // The tangent grows without bound towards the poles. At the clamped latitude the projection
    // reaches the edge of the square world.
    double lat = std::clamp(c.lat, -85.0511287798, 85.0511287798) * M_PI / 180.0;
    // The position is worked out in tiles, then shifted by the tile's own number. Longitude 0 is
    // at 0.5 of the world: pixel 128 of the one tile at zoom 0, and pixel 0 of tile x = 1 at zoom
    // 1.
    return {((c.lon + 180.0) / 360.0 * n_ - tile_.x) * kTilePixels,
            ((1.0 - std::asinh(std::tan(lat)) / M_PI) / 2.0 * n_ - tile_.y) * kTilePixels};
  }

  // Only adds to the current path; the callers clear it beforehand and fill or stroke it
  // afterwards.
  void path(const std::vector<LatLon>& points) const {
    for (std::size_t i = 0; i < points.size(); ++i) {
      auto [x, y] = pixelOf(points[i]);
      if (i == 0)
        cairo_move_to(cr_, x, y);
      else
        cairo_line_to(cr_, x, y);
    }
  }

  // Whether anything of the shape (widened by margin pixels) falls on the
  // tile. Shapes far off are left out: Cairo's fixed-point coordinates do
  // not reach them at deep zooms.
  bool touches(const std::vector<LatLon>& points, double margin) const {
    // The limits start inside out, so an empty list touches nothing.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& p : points) {
      auto [x, y] = pixelOf(p);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Compares bounding boxes only. An area that encloses the whole tile passes, as it must to be
    // filled, and a shape that merely bends around the tile passes too, at the cost of some unseen
    // drawing.
    return maxX >= -margin && minX <= kTilePixels + margin && maxY >= -margin && minY <= kTilePixels + margin;
  }

  void fillArea(const std::vector<LatLon>& points, Rgb colour) const {
    if (points.size() < 3 || !touches(points, 1)) return;
    cairo_new_path(cr_);
    path(points);
    cairo_close_path(cr_);
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_fill(cr_);
  }

  void strokeLine(const std::vector<LatLon>& points, Rgb colour, double widthPixels) const {
    if (points.size() < 2 || !touches(points, widthPixels)) return;
    cairo_new_path(cr_);
    path(points);
    cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr_, widthPixels);
    cairo_stroke(cr_);
  }

  // Pixels a width in metres takes at the latitude.
  double pixels(double metres, double latitude) const {
    // A pixel covers less ground as zoom and latitude rise. At the equator at zoom 16 it is
    // 156543.03 / 65536, about 2.39 metres, so 14 metres take about 5.9 pixels.
    return metres / (kEquatorMetresPerPixel * std::cos(latitude * M_PI / 180.0) / n_);
  }

 private:
  cairo_t* cr_;
  TownTiles::Tile tile_;
  double n_;
};

std::optional<std::string> drawTile(const nlohmann::json& town, const TownTiles::Tile& tile) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTilePixels, kTilePixels);
  cairo_t* cr = cairo_create(surface);
  // Land is the background, so a town without shapes still gives a complete tile.
  cairo_set_source_rgb(cr, kLand.r, kLand.g, kLand.b);
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  TilePainter painter(cr, tile);
  if (auto water = town.find("water"); water != town.end() && water->is_array())
    for (const auto& area : *water)
      if (area.is_object()) painter.fillArea(pointsOf(area.value("area", nlohmann::json())), kWater);
  struct Street {
    std::vector<LatLon> line;
    bool main;
  };
  std::vector<Street> streets;
  if (auto list = town.find("streets"); list != town.end() && list->is_array())
    for (const auto& s : *list)
      if (s.is_object())
        streets.push_back({pointsOf(s.value("line", nlohmann::json())), s.value("kind", "") == "main"});
  // Edges first, so crossings join without a seam; main streets run on over side streets.
  for (int pass = 0; pass < 3; ++pass) {
    for (const auto& s : streets) {
      if (s.line.empty()) continue;
      // The latitude of the first point sets the width for the whole street; the check above makes
      // front() valid.
      double width = painter.pixels(s.main ? 14 : 9, s.line.front().lat);
      // Two extra pixels leave a one-pixel border on each side once the street is drawn over it.
      // Below 3 pixels the border is left out; at the equator that drops it for both kinds at zoom
      // 15.
      if (pass == 0 && width >= 3) painter.strokeLine(s.line, kStreetEdge, width + 2);
      if ((pass == 1 && !s.main) || (pass == 2 && s.main))
        painter.strokeLine(s.line, s.main ? kMainStreet : kStreet, std::max(width, 1.0));
    }
  }
  cairo_destroy(cr);
  std::string png;
  // Cairo keeps an earlier failure in the surface's status, so a surface that could not be created
  // is reported here too.
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendPng, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return png;
}

}  // namespace

std::optional<TownTiles::Tile> TownTiles::parse(const std::string& rest) {
  constexpr const char* kSuffix = ".png";
  // The length check comes first because the subtraction would wrap around on a shorter string.
  if (rest.size() < 4 || rest.compare(rest.size() - 4, 4, kSuffix) != 0) return std::nullopt;
  std::string body = rest.substr(0, rest.size() - 4);
  auto slash1 = body.find('/');
  if (slash1 == std::string::npos) return std::nullopt;
  auto slash2 = body.find('/', slash1 + 1);
  if (slash2 == std::string::npos || body.find('/', slash2 + 1) != std::string::npos) return std::nullopt;
  auto z = tileNumber(body.substr(0, slash1), 2);
  // The zoom must be checked before the shift below, since two digits allow up to 99 and an int
  // has too few bits for that.
  if (!z || *z > kMaxZoom) return std::nullopt;
  auto x = tileNumber(body.substr(slash1 + 1, slash2 - slash1 - 1), 7);
  auto y = tileNumber(body.substr(slash2 + 1), 7);
  int n = 1 << *z;
  // At zoom 3 there are 8 tiles a side, so 7 is the last valid number and 8 is refused.
  if (!x || !y || *x >= n || *y >= n) return std::nullopt;
  return Tile{*z, *x, *y};
}

TownTiles::TownTiles(std::filesystem::path fixture) : fixture_(std::move(fixture)) {}

Reply TownTiles::reply(const std::string& rest) const {
  // The path is judged before the fixture, so a bad path gets 404 whatever state the fixture is
  // in.
  auto tile = parse(rest);
  if (!tile) return Reply::notFound("No map tile at " + std::string(kPrefix) + rest + "\n");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fixture_, ec)) return Reply::notFound("This server has no map tiles\n");
  auto text = readTownFixture(fixture_);
  // With exceptions off, bad JSON yields a discarded value and an unreadable file yields null.
  // Neither is an object, so both end in the 500 below.
  auto town = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!town.is_object()) return {500, "text/plain; charset=utf-8", "The town's map fixture is not a JSON object\n"};
  auto png = drawTile(town, *tile);
  if (!png) return {500, "text/plain; charset=utf-8", "The tile could not be drawn\n"};
  return {200, "image/png", std::move(*png)};
}

}  // namespace zvserver
