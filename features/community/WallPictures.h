// The wall's own pictures from the app's resources, read once and shared,
// and a photo's JPEG bytes for an upload.
#pragma once
#include <memory>
#include <string>

#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Image.h"

namespace zv {

class WallPictures {
 public:
  WallPictures() = delete;
  // "name.png" or "name" (a PNG) from the resources; nullptr when missing.
  static std::shared_ptr<platform::Image> named(const std::string& name);
  // The photo upright, as baseline JPEG of quality 0..1 (the platform's
  // scale); empty when the picture cannot be encoded.
  static platform::Data jpegData(const platform::Image& photo, double quality);
};

}  // namespace zv
