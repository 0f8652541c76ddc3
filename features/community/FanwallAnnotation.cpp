/*
 * Fills in a pin's data in one step; the class has no setters, so its place, name and picture
 * address stay as given here.
 */
#include "features/community/FanwallAnnotation.h"

namespace zv {

std::shared_ptr<FanwallAnnotation> FanwallAnnotation::waypointWithLatitude(platform::Coordinate coordinate,
                                                                           std::string title, std::string subTitle) {
  auto pin = std::make_shared<FanwallAnnotation>();
  pin->coordinate_ = coordinate;
  pin->title_ = std::move(title);
  pin->pinViewDisplayImageUrl_ = std::move(subTitle);
  return pin;
}

}  // namespace zv
