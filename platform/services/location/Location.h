// A position fix as the location manager reports it, and the great-circle
// distance between two coordinates.
#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"

namespace platform {

struct Coordinate {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  bool operator==(const Coordinate&) const = default;
  bool isValid() const { return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180; }
  // "LAT,LON" as the runner takes it; nullopt when malformed or out of range.
  static std::optional<Coordinate> parse(const std::string& text);
};

// Metres along the earth's surface (haversine, mean radius 6,371,008.8 m).
double distanceBetween(Coordinate a, Coordinate b);

struct Location {
  Coordinate coordinate;
  double altitude = 0;             // metres
  double horizontalAccuracy = 10;  // metres; negative: the coordinate is invalid
  double verticalAccuracy = -1;    // metres; negative: no altitude
  double speed = -1;               // metres per second; negative: unknown
  double course = -1;              // degrees from north; negative: unknown
  TimePoint timestamp{};

  double distanceFromLocation(const Location& other) const { return distanceBetween(coordinate, other.coordinate); }
};

}  // namespace platform
