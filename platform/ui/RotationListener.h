// What a screen hears when the device turns while it is on screen and takes
// the new orientation: will before did (platform::rotateDevice sends them).
#pragma once
#include "platform/ui/InterfaceIdiom.h"

namespace platform {

class RotationListener {
 public:
  virtual ~RotationListener() = default;
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*duration*/) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}
};

}  // namespace platform
