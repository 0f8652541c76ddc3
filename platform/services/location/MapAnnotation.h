// What a map shows a pin for: a coordinate with a title and subtitle. Screens
// derive their pin models from it; the map holds them shared.
#pragma once
#include <string>

#include "platform/services/location/Location.h"

namespace platform {

class MapAnnotation {
 public:
  virtual ~MapAnnotation() = default;
  virtual Coordinate coordinate() const = 0;
  virtual std::string title() const { return ""; }
  virtual std::string subtitle() const { return ""; }
};

}  // namespace platform
