/*
 * Holds the one program-wide set of album service addresses and keys, copied field by field from
 * the build settings, and builds photo addresses from it, leaving the size suffix and extension to
 * the caller.
 */
#include "features/media/AlbumSettings.h"

#include "framework/settings/BuildSettings.h"
#include "platform/foundation/Url.h"

namespace zv {

AlbumSettings& AlbumSettings::shared() {
  static AlbumSettings settings;
  return settings;
}

void AlbumSettings::takeFrom(const BuildSettings& settings) {
  flickrRestURL = settings.flickrRestURL;
  flickrPhotoHostURL = settings.flickrPhotoHostURL;
  picasaFeedURL = settings.picasaFeedURL;
  flickrAPIKey = settings.flickrAPIKey;
  flickrSecondAPIKey = settings.flickrSecondAPIKey;
}

std::string AlbumSettings::flickrPhotoBase(const std::string& farm, const std::string& server, const std::string& id,
                                           const std::string& secret) const {
  std::string host = flickrPhotoHostURL;
  // Only the first "{farm}" is replaced, 6 being its length; a host without one is used as it
  // stands, whatever the farm.
  auto at = host.find("{farm}");
  if (at != std::string::npos) host.replace(at, 6, platform::percentEncodeQueryComponent(farm));
  // Each piece comes from the service's reply: encoded, it stays one path segment.
  auto piece = [](const std::string& text) { return platform::percentEncodeQueryComponent(text); };
  return host + "/" + piece(server) + "/" + piece(id) + "_" + piece(secret);
}

}  // namespace zv
