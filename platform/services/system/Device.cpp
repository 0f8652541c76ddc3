/*
 * Holds the current device profile behind a mutex and lets it be replaced whole or changed by one
 * name=value setting. profile() hands out a copy; applySetting edits such a copy and gives it to
 * setProfile only once the value has been accepted, so a rejected setting changes nothing.
 * setProfile also passes the screen, region and language parts on to Screen, DateFormatter and
 * DeviceLanguages, so a change to those parts has to go through it to take effect there.
 */
#include "platform/services/system/Device.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DeviceLanguages.h"

namespace platform {
namespace {

std::mutex& profileMutex() {
  static std::mutex m;
  return m;
}
DeviceProfile& current() {
  static DeviceProfile p = DeviceProfile::phone();
  return p;
}

std::optional<bool> parseYesNo(const std::string& v) {
  if (v == "yes" || v == "1" || v == "true" || v == "on") return true;
  if (v == "no" || v == "0" || v == "false" || v == "off") return false;
  return std::nullopt;
}

Error settingError(const std::string& message) { return Error{"DeviceSettings", 1, message}; }

}  // namespace

DeviceProfile DeviceProfile::phone() { return DeviceProfile{}; }

DeviceProfile DeviceProfile::tablet() {
  DeviceProfile p;
  p.idiom = UserInterfaceIdiom::Pad;
  p.model = "Tablet";
  p.screenBounds = Rect(0, 0, 768, 1024);
  p.canSendText = false;
  return p;
}

DeviceProfile Device::profile() {
  std::lock_guard lock(profileMutex());
  return current();
}

void Device::setProfile(DeviceProfile profile) {
  Screen& screen = Screen::main();
  screen.setIdiom(profile.idiom);
  screen.setBounds(profile.screenBounds);
  screen.scale = profile.screenScale;
  // These calls read profile, so they must come before it is moved into current() below.
  DateFormatter::setRegionLocale(profile.region);
  DeviceLanguages::setDeviceList(profile.preferredLanguages);
  std::lock_guard lock(profileMutex());
  current() = std::move(profile);
}

void Device::reset() { setProfile(DeviceProfile::phone()); }

double Device::systemVersionNumber() {
  std::string v = profile().systemVersion;
  try {
    // stod reads the longest numeric start, so "6.1.3" gives 6.1; text with no number at its start
    // throws and ends as 0.
    return std::stod(v);
  } catch (...) {
    return 0;
  }
}

void Device::setOrientation(InterfaceOrientation o) {
  std::lock_guard lock(profileMutex());
  // Changed in place: setProfile does not pass the orientation on either, so nothing else has to
  // be updated.
  current().orientation = o;
}

std::vector<std::string> Device::preferredLanguages() { return DeviceLanguages::preferred(); }

std::optional<Error> Device::applySetting(const std::string& setting) {
  // Split at the first "=", so a value may hold more of them: "model=a=b" sets the model to "a=b".
  auto eq = setting.find('=');
  if (eq == std::string::npos) return settingError("expected name=value, got \"" + setting + "\"");
  std::string name = setting.substr(0, eq);
  std::string value = setting.substr(eq + 1);
  DeviceProfile p = profile();
  auto bad = [&] { return settingError("bad value \"" + value + "\" for " + name); };

  if (name == "device") {
    DeviceProfile base;
    if (value == "phone")
      base = DeviceProfile::phone();
    else if (value == "tablet")
      base = DeviceProfile::tablet();
    else
      return bad();
    // Only these four survive a device change; the rest comes from the new base. So "sms=yes" must
    // follow "device=tablet", which would otherwise set it back to no.
    base.preferredLanguages = p.preferredLanguages;
    base.region = p.region;
    base.canSendMail = p.canSendMail;
    base.hasCamera = p.hasCamera;
    p = base;
  } else if (name == "model") {
    p.model = value;
  } else if (name == "system-name") {
    p.systemName = value;
  } else if (name == "system-version") {
    if (value.empty()) return bad();
    p.systemVersion = value;
  } else if (name == "scale") {
    // An exact list, so stod below cannot throw, and "2.0" is refused.
    if (value != "1" && value != "2" && value != "3") return bad();
    p.screenScale = std::stod(value);
  } else if (name == "orientation") {
    if (value == "portrait")
      p.orientation = InterfaceOrientation::Portrait;
    else if (value == "upside-down")
      p.orientation = InterfaceOrientation::PortraitUpsideDown;
    else if (value == "landscape-left")
      p.orientation = InterfaceOrientation::LandscapeLeft;
    else if (value == "landscape-right")
      p.orientation = InterfaceOrientation::LandscapeRight;
    else
      return bad();
  } else if (name == "languages") {
    std::vector<std::string> langs;
    std::size_t start = 0;
    // With <=, a trailing comma yields one last empty piece, which is skipped: "en,,fr," gives
    // "en" and "fr".
    while (start <= value.size()) {
      auto comma = value.find(',', start);
      std::string one = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!one.empty()) langs.push_back(one);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (langs.empty()) return bad();
    p.preferredLanguages = langs;
  } else if (name == "region") {
    // language_TERRITORY, as "fr_FR" or "en_GB".
    auto letters = [](const std::string& part, bool upper) {
      return part.size() == 2 && std::all_of(part.begin(), part.end(), [upper](char c) {
               return upper ? (c >= 'A' && c <= 'Z') : (c >= 'a' && c <= 'z');
             });
    };
    // The length is tested first so that value[2] and substr(3) stay in range: "fr_FR" passes,
    // "fr" and "FR_fr" do not.
    if (value.size() != 5 || value[2] != '_' || !letters(value.substr(0, 2), false) || !letters(value.substr(3), true))
      return bad();
    p.region = value;
  } else if (name == "mail" || name == "sms" || name == "camera") {
    // Matched exactly, in lower case: "yes" is taken, "Yes" is a bad value.
    auto b = parseYesNo(value);
    if (!b) return bad();
    (name == "mail" ? p.canSendMail : name == "sms" ? p.canSendText : p.hasCamera) = *b;
  } else {
    return settingError("unknown device setting \"" + name + "\"");
  }
  setProfile(std::move(p));
  return std::nullopt;
}

}  // namespace platform
