// Where the coupon tests put the shop, the device and the coupons' places.
#pragma once
#include <string>

#include "platform/foundation/Value.h"
#include "platform/services/location/Location.h"

namespace zvtest {

inline constexpr platform::Coordinate kShop{50.37, -4.14};

// c moved the given metres due north.
inline platform::Coordinate north(platform::Coordinate c, double metres) {
  return {c.latitude + metres / 111195.08, c.longitude};
}

// A coupon's place as its feed gives it.
inline platform::Value point(platform::Coordinate c) {
  return platform::Value{{"latitude", std::to_string(c.latitude)}, {"longitude", std::to_string(c.longitude)}};
}

}  // namespace zvtest
