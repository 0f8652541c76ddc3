// The device idiom and the interface orientations, shared by the screen, the
// view controllers and the device profile so each names the same type.
#pragma once

namespace platform {

enum class UserInterfaceIdiom { Phone, Pad };

// Values as the platform numbers them: screens compare them with 1 and 2.
enum class InterfaceOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
};

}  // namespace platform
