// The person turns the device: the orientation changes, and every controller
// on the key window's screen (the root, the screens its containers show,
// modal screens) that takes the new orientation and listens for rotation
// hears willRotateToInterfaceOrientation, then didRotateFromInterfaceOrientation.
#pragma once
#include <optional>
#include <string>

#include "platform/ui/InterfaceIdiom.h"

namespace platform {

// Returns how many screens took the new orientation.
int rotateDevice(InterfaceOrientation orientation, double duration = 0.3);
// "portrait", "upside-down", "landscape-left" or "landscape-right".
std::optional<InterfaceOrientation> parseOrientation(const std::string& name);

}  // namespace platform
