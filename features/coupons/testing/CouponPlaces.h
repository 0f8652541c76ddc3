// Where the coupon tests put the shop, the device and the coupons' places,
// and the month that puts their stored replies out of date.
#pragma once
#include <string>

#include "framework/location/LocationManagerController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/location/Location.h"
#include "platform/services/location/LocationSource.h"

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

// The device stands here from now on (a live fix).
inline void standAt(platform::Coordinate where) {
  platform::LocationSource::shared().setLocation(where);
  platform::RunLoop::main().runUntilIdle();
}

// A month passes, so stored replies are out of date. The location finder
// restarts every 2 s while it runs: it is stopped first (a screen opened
// later starts it again), or the month would take a million steps.
inline void monthPasses() {
  zv::LocationManagerController::sharedInstance()->stopLocationFinding();
  platform::RunLoop::main().advance(platform::Duration(31 * 86400.0));
}

}  // namespace zvtest
