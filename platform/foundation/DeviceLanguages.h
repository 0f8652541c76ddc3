// The languages the device's owner reads, in the order of their settings.
// The device profile (platform/services/system) sets the device's own list;
// a list stored as "AppleLanguages" in the user defaults overrides it, as
// on the platform. It lies at the foundation so that the interface kit, a
// floor below the device's services, draws its own words (a bar's Done,
// the More list's title) from the same list the app's strings follow.
#pragma once
#include <string>
#include <vector>

namespace platform {

class DeviceLanguages {
 public:
  // The device's own list; the device profile sets it. Thread-safe.
  static void setDeviceList(std::vector<std::string> languages);
  static std::vector<std::string> deviceList();
  // The stored "AppleLanguages" list when one is stored as texts, otherwise
  // the device's list. Main thread: it reads the user defaults.
  static std::vector<std::string> preferred();
  // The language the platform's own words are drawn in: the first preferred
  // language it has words for ("fr-CA" and "fr_FR" are "fr"), "en" when none.
  // Main thread.
  static std::string interfaceLanguage();
};

}  // namespace platform
