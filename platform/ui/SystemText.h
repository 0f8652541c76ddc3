// The words the platform itself draws (a bar's Done, the More list's title,
// a search bar's Cancel, a row's Delete, the composers' and the camera's
// words) in the device's interface language, as its interface kit writes
// them. The app's own texts go through its strings bundle instead.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// english's word in the interface language (DeviceLanguages); english
// itself in English or for a word the kit has no other for. Main thread.
std::string systemText(std::string_view english);

}  // namespace platform
