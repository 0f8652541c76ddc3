// Every list of this folder asks for its own tab of the business whose app
// code is stored, whatever characters the code holds.
#include <gtest/gtest.h>

#include "features/listings/EventsViewController.h"
#include "features/listings/MenuViewController.h"
#include "features/listings/RSSFeedViewController.h"
#include "features/listings/WebTierViewController.h"
#include "features/listings/ListingsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

using platform::Value;

// Runs one check for several list screens. Only the screen class, the feed name and the extra
// query pairs differ between calls.
class ListAddresses : public zvtest::FeatureTabs {
 protected:
  ListAddresses() : FeatureTabs("liststest", ListingsScreens::registerScreens) {}
  // Checks the address twice: as encoded text in feedURL, and as the decoded pairs of the one
  // request the test server received. A failed ASSERT leaves only this helper, so the test still
  // goes on to the next screen.
  template <class Screen>
  void expectAddress(const char* screenClass, const char* feed, const zvserver::NameValues& extra) {
    SCOPED_TRACE(screenClass);
    // The code ends in an ampersand and tab_id=99, which would arrive as a second tab_id if the
    // ampersand were sent unescaped.
    const std::string code = "caf\xC3\xA9 & co&tab_id=99";
    platform::UserDefaults::standard().setString("appCode", code);
    // Drops what was logged before, so the count below covers this opening alone.
    server->clearLog();
    auto tab = open<Screen>(Value{{"NavigationController", "YES"}, {"ViewController", screenClass}, {"tab_id", "7"}});
    ASSERT_TRUE(tab);
    EXPECT_NE(tab->feedURL.find("app_code=caf%C3%A9%20%26%20co%26tab_id%3D99"), std::string::npos)
        << tab->feedURL;
    auto requests = server->requestsTo(std::string("/iphone/") + feed + ".php");
    ASSERT_EQ(requests.size(), 1u);
    zvserver::NameValues expected{{"app_code", code}, {"device", "ipad"}, {"tab_id", "7"}};
    expected.insert(expected.end(), extra.begin(), extra.end());
    // Sorting lets a caller pass extra pairs in any order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(requests[0].query, expected);
  }
};

TEST_F(ListAddresses, CarryTheAppCodeEncodedWithTheDeviceAndTab) {
  // The expected device value, ipad, depends on this profile, so it is set before a screen opens.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  expectAddress<MenuViewController>("MenuViewController", "menu_sections", {{"version", "4"}});
  expectAddress<EventsViewController>("EventsViewController", "events", {});
  expectAddress<RSSFeedViewController>("RSSFeedViewController", "rss", {});
  expectAddress<WebTierViewController>("WebTierViewController", "web_tiers", {});
}

}  // namespace
}  // namespace zv
