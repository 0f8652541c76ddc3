// Where the system maps service lives; a route is asked for under its
// "maps" path, which the application opens as a maps link.
#pragma once

namespace platform {

inline const char* const kMapsServiceBase = "https://maps.zembravaru.local/";

}  // namespace platform
