// Where the album tabs' outside services live and the photo service's two
// API keys. Base addresses have no trailing "/"; empty ones make a request
// fail at once rather than guess an address. The keys are secrets: nothing
// logs them, nor an address that carries one.
#pragma once
#include <string>

namespace zv {

struct BuildSettings;

struct AlbumSettings {
  static AlbumSettings& shared();
  void reset() { *this = AlbumSettings(); }
  // From the build settings (settings file, environment).
  void takeFrom(const BuildSettings& settings);

  // The photo service's REST base ("<base>/services/rest/?method=..."), HTTPS.
  std::string flickrRestURL;
  // The photo host, "{farm}" standing for the farm number
  // ("http://farm{farm}.photos.example"): "<host>/<server>/<id>_<secret>.jpg".
  std::string flickrPhotoHostURL;
  // The album feeds' base ("<base>/data/feed/api/user/<name>"), HTTPS.
  std::string picasaFeedURL;
  // The key used when the business gives none, and the one tried once
  // when a member is not found with the first.
  std::string flickrAPIKey;
  std::string flickrSecondAPIKey;

  // "<host>/<server>/<id>_<secret>" on the farm's host.
  std::string flickrPhotoBase(const std::string& farm, const std::string& server, const std::string& id,
                              const std::string& secret) const;
};

}  // namespace zv
