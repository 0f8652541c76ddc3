// A picture of the app's own resources by file name ("arrow-left.png"), or
// nullptr when the bundle has none that decodes.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace zv {

std::shared_ptr<platform::Image> bundleImage(const std::string& fileName);

}  // namespace zv
