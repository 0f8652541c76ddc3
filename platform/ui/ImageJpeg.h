// A picture's JPEG bytes, as an upload sends a photo.
#pragma once
#include "platform/foundation/ValueFwd.h"

namespace platform {

class Image;

// Baseline JPEG of the picture's stored pixels (orientation not applied) at
// quality 0..1, transparent parts on white; empty when the picture has no
// pixels or cannot be encoded.
Data jpegRepresentation(const Image& picture, double quality);

}  // namespace platform
