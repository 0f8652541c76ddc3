// The app's own pictures the music, podcast and video screens draw with,
// tinted in a colour of their settings.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace zv::music {

// The application's resource picture ("arrow.png"); nullptr when missing.
std::shared_ptr<platform::Image> resourcePicture(const std::string& name);
// The same picture with colour laid over its shape.
std::shared_ptr<platform::Image> tintedPicture(const std::string& name, const platform::Color& colour);
// The object store's colour of that name ("ButtonBgColor"), as screens read it.
platform::Color storedColour(const std::string& name);
// A string of the settings record; "" when absent.
std::string settingsValue(const std::string& key);
// Whether the settings record gives the mini player to the whole app
// ("MusicOnFront" "1"); the tabs then only hand it lists.
bool playerIsAppWide();

}  // namespace zv::music
