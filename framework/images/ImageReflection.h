// Image variants for remote picture views: a picture with a fading mirror
// strip under it, and a stretched copy. Stateless; main thread.
#pragma once
#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {
class Image;
}

namespace zv {

// The picture with, directly below, a 100-point strip holding the whole
// picture upside down and squeezed to that height, half opaque where it
// meets the picture and fading to clear; painted from the picture when
// drawn (it keeps the picture). The fraction is not used.
std::shared_ptr<platform::Image> addImageReflection(const std::shared_ptr<platform::Image>& picture,
                                                    double fraction);
// The picture stretched to size, at its own scale.
std::shared_ptr<platform::Image> rescaleImageToSize(const platform::Image& picture, platform::Size size);

}  // namespace zv
