/*
 * Reads coordinates from text and measures the distance between two of them on a spherical earth.
 */
#include "platform/services/location/Location.h"

#include <cmath>
#include <cstdlib>

namespace platform {

std::optional<Coordinate> Coordinate::parse(const std::string& text) {
  auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto number = [](const std::string& s) -> std::optional<double> {
    // strtod would turn an empty string into 0, so "40," has to be refused before it gets that
    // far.
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    while (end && *end == ' ') ++end;
    // Leftover text fails the number: "1,2,3" splits at the first comma, and "2,3" stops at the
    // second. The finite check refuses "nan" and "inf", which strtod accepts.
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
  };
  auto lat = number(text.substr(0, comma));
  auto lon = number(text.substr(comma + 1));
  if (!lat || !lon) return std::nullopt;
  Coordinate c{*lat, *lon};
  if (!c.isValid()) return std::nullopt;
  return c;
}

double distanceBetween(Coordinate a, Coordinate b) {
  constexpr double kEarthRadius = 6371008.8;
  constexpr double kRadians = M_PI / 180.0;
  double lat1 = a.latitude * kRadians, lat2 = b.latitude * kRadians;
  double dLat = lat2 - lat1;
  // The difference needs no wrapping at the date line: from 179 to -179 it is -358 degrees, and
  // the squared sine of half of that equals the one for 2 degrees.
  double dLon = (b.longitude - a.longitude) * kRadians;
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would give NaN; min()
  // holds it at 1, half the circumference.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace platform
