// A wall post on the map: its position, the poster's name (the callout's
// only line) and the address of the poster's picture, which the pin shows.
#pragma once
#include <memory>
#include <string>

#include "platform/services/location/MapAnnotation.h"

namespace zv {

class FanwallAnnotation : public platform::MapAnnotation {
 public:
  // The last argument is the picture's address, whatever the name says.
  static std::shared_ptr<FanwallAnnotation> waypointWithLatitude(platform::Coordinate coordinate, std::string title,
                                                                 std::string subTitle);

  platform::Coordinate coordinate() const override { return coordinate_; }
  std::string title() const override { return title_; }
  const std::string& pinViewDisplayImageUrl() const { return pinViewDisplayImageUrl_; }

 private:
  platform::Coordinate coordinate_;
  std::string title_;
  std::string pinViewDisplayImageUrl_;
};

}  // namespace zv
