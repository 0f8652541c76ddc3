// What the app may ask of the device it runs on: idiom, model, system,
// screen, orientation, languages and capabilities. One process-wide profile;
// the runner sets it from its flags and tests set it directly.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InterfaceIdiom.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace platform {

struct DeviceProfile {
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  std::string model = "Phone";
  std::string systemName = "Linux";
  std::string systemVersion = "6.1";
  Rect screenBounds{0, 0, 320, 480};  // points
  double screenScale = 1.0;
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  std::vector<std::string> preferredLanguages{"en"};
  // The region's locale: how dates, month and weekday names and prices are written.
  std::string region = "en_US";
  bool canSendMail = true;
  bool canSendText = true;
  bool hasCamera = true;

  static DeviceProfile phone();
  static DeviceProfile tablet();
};

class Device {
 public:
  // A copy: the profile may be replaced from the runner's command thread.
  static DeviceProfile profile();
  // Also sets the interface's Screen (idiom, bounds, scale).
  static void setProfile(DeviceProfile profile);
  // Back to the phone profile (tests start here).
  static void reset();

  static UserInterfaceIdiom userInterfaceIdiom() { return profile().idiom; }
  static bool isPad() { return profile().idiom == UserInterfaceIdiom::Pad; }
  static std::string model() { return profile().model; }
  static std::string systemName() { return profile().systemName; }
  static std::string systemVersion() { return profile().systemVersion; }
  // The leading number of the system version ("5.1" -> 5.1), for "below 5.0" tests.
  static double systemVersionNumber();
  static Rect screenBounds() { return profile().screenBounds; }
  static double screenScale() { return profile().screenScale; }
  static InterfaceOrientation orientation() { return profile().orientation; }
  static void setOrientation(InterfaceOrientation o);
  static bool isPortrait(InterfaceOrientation o) {
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
  }
  // User defaults "AppleLanguages" when stored there as a list of texts,
  // otherwise the profile's list (DeviceLanguages, which the interface's
  // own words follow too).
  static std::vector<std::string> preferredLanguages();
  static bool canSendMail() { return profile().canSendMail; }
  static bool canSendText() { return profile().canSendText; }
  static bool hasCamera() { return profile().hasCamera; }

  // One runner setting, "name=value": device=phone|tablet, model, system-name,
  // system-version, scale, orientation=portrait|upside-down|landscape-left|
  // landscape-right, languages=fr,en, region=fr_FR, mail=yes|no, sms=yes|no, camera=yes|no.
  // An unknown name or a bad value is an error and changes nothing.
  static std::optional<Error> applySetting(const std::string& setting);
};

}  // namespace platform
