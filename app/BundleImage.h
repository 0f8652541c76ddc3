// A picture of the app's own resources by file name ("arrow-left.png"), or
// nullptr when the bundle has none that decodes.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace zv {

std::shared_ptr<platform::Image> bundleImage(const std::string& fileName);

// A tab bar icon of the app's own resources by file name ("icon_home.png"):
// its double-size picture ("icon_home@2x.png") on a double-density screen
// when the bundle has one; nullptr when the bundle has none that decodes.
std::shared_ptr<platform::Image> bundleTabIcon(const std::string& fileName);

}  // namespace zv
