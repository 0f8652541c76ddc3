/*
 * Looks texts up in a bundle chosen afresh on each call, and fills values into the formats that
 * come back.
 */
#include "framework/content/StringsBundle.h"

#include "framework/store/ObjectStore.h"
#include "platform/services/store/Bundle.h"

namespace zv {

std::string localizedString(const std::string& english) {
  if (english.empty()) return "";
  std::shared_ptr<platform::Bundle> bundle;
  auto path = ObjectStore::objectStore().get<std::string>(kMyBundlePath);
  if (!path.empty()) bundle = platform::Bundle::bundleWithPath(path);
  // Reached with no stored path, or when no bundle came from it.
  if (!bundle) bundle = platform::Bundle::mainBundle();
  return bundle ? bundle->localizedString(english, "", "") : english;
}

std::string fillPlaceholders(std::string format, const std::vector<std::string>& values) {
  std::size_t at = 0;
  for (const auto& value : values) {
    at = format.find("%@", at);
    if (at == std::string::npos) break;
    format.replace(at, 2, value);
    // Steps past the inserted value, so a "%@" inside it is not filled by the next one.
    at += value.size();
  }
  return format;
}

}  // namespace zv
