/*
 * Keeps one process-wide language list behind a mutex, lets a list in the user defaults replace
 * it, and picks from the result the first language the platform has words for.
 */
#include "platform/foundation/DeviceLanguages.h"

#include <mutex>

#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace platform {
namespace {

std::mutex& listMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& list() {
  static std::vector<std::string> l{"en"};
  return l;
}

}  // namespace

void DeviceLanguages::setDeviceList(std::vector<std::string> languages) {
  std::lock_guard lock(listMutex());
  list() = std::move(languages);
}

std::vector<std::string> DeviceLanguages::deviceList() {
  std::lock_guard lock(listMutex());
  return list();
}

std::vector<std::string> DeviceLanguages::preferred() {
  Value stored = UserDefaults::standard().objectForKey("AppleLanguages");
  if (stored.is_array() && !stored.empty()) {
    std::vector<std::string> out;
    for (const auto& v : stored) {
      // Entries that are not texts are dropped; when none remain, the device's list is used.
      if (v.is_string()) out.push_back(v.get<std::string>());
    }
    if (!out.empty()) return out;
  }
  return deviceList();
}

std::string DeviceLanguages::interfaceLanguage() {
  for (const auto& language : preferred()) {
    // "EN_us" becomes "en"; without a separator, npos keeps the whole text.
    std::string primary = asciiLowercase(language.substr(0, language.find_first_of("-_")));
    if (primary == "en" || primary == "fr") return primary;
  }
  return "en";
}

}  // namespace platform
