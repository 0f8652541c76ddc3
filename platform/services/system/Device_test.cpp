/*
 * Checks the device profile through its defaults, the runner's settings, stored languages and the
 * wording of a bar button. The profile and UserDefaults are process-wide, so the expected starting
 * values hold only when neither carries changes from earlier work.
 */
#include "platform/services/system/Device.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"

namespace platform {
namespace {

TEST(Device, StartsAsAPhoneWithEveryCapability) {
  EXPECT_FALSE(Device::isPad());
  EXPECT_EQ(Device::screenBounds(), Rect(0, 0, 320, 480));
  EXPECT_TRUE(Device::canSendMail());
  EXPECT_TRUE(Device::canSendText());
  EXPECT_TRUE(Device::hasCamera());
  EXPECT_EQ(Device::preferredLanguages(), std::vector<std::string>{"en"});
  EXPECT_GE(Device::systemVersionNumber(), 6.0);
}

TEST(Device, RunnerSettingsChangeTheProfile) {
  // applySetting returns an optional error, so false here means the setting was accepted.
  EXPECT_FALSE(Device::applySetting("device=tablet"));
  EXPECT_FALSE(Device::applySetting("languages=fr,en"));
  EXPECT_FALSE(Device::applySetting("mail=no"));
  EXPECT_FALSE(Device::applySetting("system-version=4.3"));
  EXPECT_FALSE(Device::applySetting("orientation=upside-down"));
  EXPECT_TRUE(Device::isPad());
  EXPECT_EQ(Device::screenBounds(), Rect(0, 0, 768, 1024));
  EXPECT_TRUE(Screen::main().isPad());  // the interface follows the device
  EXPECT_EQ(Screen::main().bounds(), Rect(0, 0, 768, 1024));
  EXPECT_EQ(Device::preferredLanguages(), (std::vector<std::string>{"fr", "en"}));
  EXPECT_FALSE(Device::canSendMail());
  EXPECT_LT(Device::systemVersionNumber(), 5.0);
  EXPECT_EQ(Device::orientation(), InterfaceOrientation::PortraitUpsideDown);
}

TEST(Device, BadRunnerSettingsAreRejectedAndChangeNothing) {
  // In order: an unknown device, a camera value that is not yes or no, an unknown name, an empty
  // language list, a text without an equals sign, and a scale that is refused.
  for (const char* s : {"device=watch", "camera=maybe", "colour=blue", "languages=", "no-equals", "scale=7"}) {
    auto err = Device::applySetting(s);
    ASSERT_TRUE(err) << s;
    EXPECT_FALSE(err->message.empty());
  }
  EXPECT_EQ(Device::profile().model, DeviceProfile::phone().model);
  EXPECT_TRUE(Device::hasCamera());
}

TEST(Device, StoredAppleLanguagesOverrideTheProfile) {
  UserDefaults::standard().setObject("AppleLanguages", Value::array({"pt-PT", "en"}));
  EXPECT_EQ(Device::preferredLanguages().front(), "pt-PT");
  // An empty stored list does not count as a choice, so the profile's "en" shows again.
  UserDefaults::standard().setObject("AppleLanguages", Value::array());
  EXPECT_EQ(Device::preferredLanguages().front(), "en");
}

// The platform's own words follow the device's languages, the stored list
// first, in the first language the platform has words for: a bar's Done.
TEST(Device, ThePlatformsWordsFollowTheFirstLanguageItHasWordsFor) {
  struct Case {
    std::vector<std::string> device;
    std::vector<std::string> stored;  // "AppleLanguages"; none when empty
    const char* done;
  };
  // A region suffix does not prevent a match: "fr-CA" and the stored "fr_FR" both give the French
  // "OK". With "de" then "fr", German is passed over. With no languages at all the word is "Done".
  const Case cases[] = {
      {{"en"}, {}, "Done"},
      {{"fr"}, {}, "OK"},
      {{"fr-CA", "en"}, {}, "OK"},
      {{"de", "fr"}, {}, "OK"},
      {{"de", "en"}, {}, "Done"},
      {{"en", "fr"}, {}, "Done"},
      {{}, {}, "Done"},
      {{"en"}, {"fr_FR"}, "OK"},
      {{"fr"}, {"en"}, "Done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.device) + " stored " + testing::PrintToString(c.stored));
    DeviceProfile profile = DeviceProfile::phone();
    profile.preferredLanguages = c.device;
    Device::setProfile(profile);
    Value stored = Value::array();
    for (const auto& language : c.stored) stored.push_back(language);
    // Written for every case, so a list stored by the previous one cannot decide this one.
    UserDefaults::standard().setObject("AppleLanguages", c.stored.empty() ? Value() : stored);
    EXPECT_EQ(BarButtonItem(BarButtonSystemItem::Done, nullptr).displayTitle(), c.done);
  }
}

}  // namespace
}  // namespace platform
