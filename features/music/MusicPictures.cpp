#include "features/music/MusicPictures.h"

#include <map>
#include <mutex>
#include <tuple>

#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Screen.h"

namespace zv::music {
namespace {

// The pictures made so far, by name, colour (none: untinted) and what
// decides them besides: the bundle, the languages its folders are searched
// in and the screen's scale. Every row of the music list draws four of
// them, and the list fills its rows again at each track change: finding,
// reading, decoding and tinting them each time was most of what a track
// change cost the main thread. Pictures are immutable and few names and
// colours ever meet, so they are shared.
class PictureCache {
 public:
  std::shared_ptr<platform::Image> get(const std::string& name, const platform::Color* colour) {
    auto bundle = platform::Bundle::mainBundle();
    if (!bundle) return nullptr;
    std::string languages;
    for (const auto& language : platform::Device::preferredLanguages()) languages += language + "\n";
    Key key{bundle->bundlePath().string(), languages, name, platform::Screen::main().scale, colour != nullptr,
            colour ? colour->r : 0, colour ? colour->g : 0, colour ? colour->b : 0, colour ? colour->a : 0};
    std::lock_guard hold(lock_);
    if (auto found = made_.find(key); found != made_.end()) return found->second;
    auto dot = name.rfind('.');
    auto path = bundle->pathForResource(name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1));
    auto picture = path ? platform::Image::fromFile(*path) : nullptr;
    // A missing picture is not kept: the file may come.
    if (!picture) return nullptr;
    if (colour) picture = Commons::imageWithOverlayColor(*colour, picture);
    if (made_.size() >= kMost) made_.clear();
    made_.emplace(std::move(key), picture);
    return picture;
  }

 private:
  using Key = std::tuple<std::string, std::string, std::string, double, bool, double, double, double, double>;
  static constexpr std::size_t kMost = 64;
  std::mutex lock_;
  std::map<Key, std::shared_ptr<platform::Image>> made_;
};

PictureCache& pictures() {
  static PictureCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<platform::Image> resourcePicture(const std::string& name) { return pictures().get(name, nullptr); }

std::shared_ptr<platform::Image> tintedPicture(const std::string& name, const platform::Color& colour) {
  return pictures().get(name, colour.a > 0 ? &colour : nullptr);
}

platform::Color storedColour(const std::string& name) { return ObjectStore::objectStore().get<platform::Color>(name); }

std::string settingsValue(const std::string& key) {
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  return platform::stringValue(settings, key);
}

bool playerIsAppWide() { return settingsValue("MusicOnFront") == "1"; }

}  // namespace zv::music
