#include "features/music/MusicPictures.h"

#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/Bundle.h"

namespace zv::music {

std::shared_ptr<platform::Image> resourcePicture(const std::string& name) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  auto dot = name.rfind('.');
  auto path = bundle->pathForResource(name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1));
  return path ? platform::Image::fromFile(*path) : nullptr;
}

std::shared_ptr<platform::Image> tintedPicture(const std::string& name, const platform::Color& colour) {
  auto picture = resourcePicture(name);
  if (!picture || colour.a <= 0) return picture;
  return Commons::imageWithOverlayColor(colour, picture);
}

platform::Color storedColour(const std::string& name) { return ObjectStore::objectStore().get<platform::Color>(name); }

std::string settingsValue(const std::string& key) {
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  return platform::stringValue(settings, key);
}

bool playerIsAppWide() { return settingsValue("MusicOnFront") == "1"; }

}  // namespace zv::music
