// The device's saved-photos album: a folder under the data root
// (Media/SavedPhotos/) where a picture a user keeps is written as a PNG
// file, numbered in the order saved. Main thread.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Image.h"

namespace platform {

inline const char* const kSavedPhotosErrorDomain = "SavedPhotos";

class SavedPhotosAlbum {
 public:
  SavedPhotosAlbum() = delete;
  static std::filesystem::path folder();
  // Writes the picture as the album's next file ("IMG_0001.png", ...); an
  // Error when it could not be encoded or written (nothing is left behind).
  static std::optional<Error> save(const Image& picture);
  // File names in the album, oldest first.
  static std::vector<std::string> list();
};

}  // namespace platform
