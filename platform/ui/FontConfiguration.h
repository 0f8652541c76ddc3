// The fonts' configuration the app's text is set with: the system's font
// folders and the system's rules for what the app asks of them, read from
// one built-in file instead of the system's several dozen.
#pragma once
#include <fontconfig/fontconfig.h>

namespace platform {

// Makes the app's configuration fontconfig's current one, once per process;
// called before any font map is made. Leaves fontconfig to load its own when
// FONTCONFIG_FILE, FONTCONFIG_PATH or FONTCONFIG_SYSROOT is set, or when the
// app's cannot be loaded.
void useAppFontConfiguration();

// A new configuration (the caller destroys it) of the app's rules, its fonts
// listed; nullptr when it cannot be loaded.
FcConfig* newAppFontConfiguration();

}  // namespace platform
