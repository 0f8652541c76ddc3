/*
 * Keeps pictures as numbered PNG files in one folder, with no index beside them: the folder's own
 * file names decide the next number, and the error code tells which step of a save failed.
 */
#include "platform/services/media/SavedPhotosAlbum.h"

#include <cstdio>

#include "platform/foundation/AppFolders.h"

namespace platform {

std::filesystem::path SavedPhotosAlbum::folder() { return AppFolders::root() / "Media" / "SavedPhotos"; }

std::vector<std::string> SavedPhotosAlbum::list() { return files::list(folder()); }

std::optional<Error> SavedPhotosAlbum::save(const Image& picture) {
  Data png = picture.pngData();
  if (png.empty()) return Error{kSavedPhotosErrorDomain, 1, "the picture could not be encoded"};
  if (!files::createDirectories(folder())) return Error{kSavedPhotosErrorDomain, 2, "the album folder is unavailable"};
  // The next number past every file there, so a removed photo's name is never reused.
  int next = 1;
  // Names that do not fit the pattern are skipped; with IMG_0002.png and IMG_0007.png present,
  // next becomes 8.
  for (const auto& name : list()) {
    int n = 0;
    if (std::sscanf(name.c_str(), "IMG_%d.png", &n) == 1 && n >= next) next = n + 1;
  }
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.png", next);
  if (!files::writeAtomically(folder() / name, png)) return Error{kSavedPhotosErrorDomain, 3, "the photo was not written"};
  return std::nullopt;
}

}  // namespace platform
