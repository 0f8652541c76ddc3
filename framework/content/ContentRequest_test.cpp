/*
 * Pins the exact strings ContentRequest produces, so a change in argument order, encoding or a
 * limit fails a comparison. The base address, app code, bundle values and device profile are
 * process-wide, so tests set those they depend on before building a string.
 */
#include "framework/content/ContentRequest.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"

using zv::ContentRequest;

TEST(ContentRequest, FeedAddressCarriesTheStandardArguments) {
  // Given with a trailing "/", while the expected address has a single slash before "iphone".
  ContentRequest::setBaseAddress("http://content.example:8080/");
  platform::UserDefaults::standard().setString("appCode", "harbour-1");
  EXPECT_EQ(ContentRequest::feedURL("events", ContentRequest::standardArgs(12)),
            "http://content.example:8080/iphone/events.php?app_code=harbour-1&device=iphone&tab_id=12&version=4");

  platform::Device::setProfile(platform::DeviceProfile::tablet());
  EXPECT_EQ(ContentRequest::standardArgs(12).at("device"), "ipad");
  // Puts the profile back, since the next test expects device=iphone.
  platform::Device::reset();
}

// Each row gets tab id 7, which shows up only where kTabIdArg is set; the third row leaves it out.
TEST(ContentRequest, AFeedSendsOnlyTheStandardArgumentsItNamesBesideItsOwn) {
  platform::UserDefaults::standard().setString("appCode", "harbour-1");
  struct Case {
    unsigned which;
    ContentRequest::Args extra;
    const char* query;
  } cases[] = {
      {ContentRequest::kAppCodeArg, {}, "?app_code=harbour-1"},
      {ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg, {{"id", "3"}}, "?app_code=harbour-1&id=3&tab_id=7"},
      {ContentRequest::kAppCodeArg | ContentRequest::kDeviceArg | ContentRequest::kVersionArg,
       {{"id", "9"}},
       "?app_code=harbour-1&device=iphone&id=9&version=4"},
      // A standard argument is the system's own: a same-named extra does not replace it.
      {ContentRequest::kAllStandardArgs, {{"tab_id", "99"}}, "?app_code=harbour-1&device=iphone&tab_id=7&version=4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContentRequest::query(ContentRequest::standardArgs(7, c.which, c.extra)), c.query) << c.query;
}

// A space becomes %20, not "+", and "é" becomes its two UTF-8 bytes, %C3%A9. The characters "-._~"
// pass unchanged, and no arguments give no "?".
TEST(ContentRequest, QueryIsSortedAndEncoded) {
  struct Case {
    ContentRequest::Args args;
    const char* query;
  } cases[] = {
      {{}, ""},
      {{{"tab_id", "5"}}, "?tab_id=5"},
      {{{"c", "3"}, {"a", "1"}, {"b", "2"}}, "?a=1&b=2&c=3"},
      {{{"id", "a b&c=d/é"}}, "?id=a%20b%26c%3Dd%2F%C3%A9"},
      {{{"q", "-._~"}}, "?q=-._~"},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentRequest::query(c.args), c.query);
}

TEST(ContentRequest, UserAgentNamesAppAndDevice) {
  auto bundle = platform::Bundle::mainBundle();
  bundle->setInfoValue("CFBundleName", "ZembraVaru");
  bundle->setInfoValue("CFBundleVersion", "2.1");
  // Only the three fields that userAgent reads are filled in; the rest keep their defaults.
  platform::DeviceProfile profile;
  profile.model = "Tablet";
  profile.systemName = "Linux";
  profile.systemVersion = "6.1";
  platform::Device::setProfile(profile);
  EXPECT_EQ(ContentRequest::userAgent(), "ZembraVaru/2.1 (Tablet; Linux/6.1)");
}

// Checks both sides of the limit: exactly 100 characters still counts as a URL, 101 as image
// bytes.
TEST(ContentRequest, ImageFieldOver100CharactersIsInline) {
  EXPECT_FALSE(ContentRequest::holdsInlineImage(std::string(100, 'A')));
  EXPECT_TRUE(ContentRequest::holdsInlineImage(std::string(101, 'A')));
}
