// The event photo as the upload sends it: JPEG bytes of an upright picture.
#pragma once
#include "platform/foundation/ValueFwd.h"

namespace platform {
class Image;
}

namespace zv {

// JPEG at quality (0 to 1) of the picture's stored pixels, transparent
// parts on white; empty when the picture has no pixels or encoding fails.
platform::Data eventPhotoJpeg(const platform::Image& photo, double quality);

}  // namespace zv
