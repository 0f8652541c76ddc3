/*
 * Loads the wall's pictures from the app's bundle through a cache that lasts as long as the
 * process, and turns photos upright before encoding them as JPEG.
 */
#include "features/community/WallPictures.h"

#include <map>

#include "framework/images/PhotoPicker.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/ImageJpeg.h"

namespace zv {

std::shared_ptr<platform::Image> WallPictures::named(const std::string& name) {
  static std::map<std::string, std::shared_ptr<platform::Image>> kept;
  auto found = kept.find(name);
  if (found != kept.end()) return found->second;
  std::string stem = name;
  // "pin.png" becomes "pin", while ".png" alone stays whole because nothing would be left of it.
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource(stem, "png") : std::nullopt;
  auto picture = path ? platform::Image::fromFile(*path) : nullptr;
  // Only a loaded picture is kept, so a missing one is looked for again on the next call.
  if (picture) kept[name] = picture;
  return picture;
}

platform::Data WallPictures::jpegData(const platform::Image& photo, double quality) {
  auto upright = correctOrientation(photo);
  return upright ? platform::jpegRepresentation(*upright, quality) : platform::Data();
}

}  // namespace zv
