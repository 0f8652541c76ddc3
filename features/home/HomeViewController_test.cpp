/*
 * Drives the business's home screen end to end, from a tab descriptor and a canned reply to what
 * the user sees and what gets opened. The fixture writes the reply as the feed of a fresh tab id,
 * opens the screen through the shared tab harness and hands back the controller; the tests then
 * tap through the driver and read frames, golden trees, opened tabs or opened URLs. Device
 * profile, layout, user defaults and the list of opened URLs are shared state, so each test sets
 * what it depends on before the step that reads it. Animations move only when a test advances the
 * main run loop.
 */
#include "features/home/HomeViewController.h"

#include <gtest/gtest.h>

#include "features/home/RepaymentViewController.h"
#include "features/home/HomeScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/social/SocialSettings.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/Digest.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Application.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// The first home's tab id. openHome counts up from here, so one test's homes get 5, 6, 7 and so
// on; 35 earlier openings would reach 40, where subTab's ids begin.
constexpr int kHomeTab = 5;

// The flags are the strings "YES" and "NO", not booleans. openHome overwrites the tab_id given
// here, so the 5 survives only where a test puts this descriptor straight into the stored tab
// list.
Value homeTab(const char* call, const char* directions, const char* tell) {
  return Value{{"ViewController", "HomeViewController"}, {"TabLabel", "Home"},  {"tab_id", "5"},
               {"CallButton", call},                     {"DirectionButton", directions}, {"TellFriendButton", tell}};
}

// The number i ends up in both the title, which tests tap, and the tab_id: tile 1 is "Tile 1" with
// id 41. The icon name must match the one SetUp adds, or the tile takes the failed-icon path.
Value subTab(int i, const std::string& view = "RepaymentViewController") {
  return Value{{"TabLabelText", "Tile " + std::to_string(i)}, {"TabLableTextColor", "FFFFFF"},
               {"TabLabelFont", "Helvetica-Bold"},             {"TabImage", "icon.png"},
               {"Custom_Icon", "0"},                           {"tab_id", std::to_string(40 + i)},
               {"ViewController", view}};
}

class HomeTab : public zvtest::FeatureTabs {
 protected:
  HomeTab() : FeatureTabs("hometest", HomeScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The source icon is 64 by 64, the size the phone tests expect at rest: centred in a 120 wide
    // tile it stands at (120 - 64) / 2 = 28.
    addIcon("icon.png", zvtest::solidPng(64, 64, {30, 120, 200, 255}));
  }
  void TearDown() override {
    // Several tests switch the process-wide profile to a tablet; without this reset the next test
    // would start on the device the last one chose.
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  // Each opening is a tab of its own: the home keeps its reply for 30 days.
  std::shared_ptr<HomeViewController> openHome(Value descriptor, const Value& reply) {
    // The id has to be the same in the descriptor and in the feed, or the screen would ask for a
    // reply that was never written. The counter moves on with each opening, so a case table in one
    // test never meets an earlier case's kept reply.
    int tab = kHomeTab + openings++;
    descriptor["tab_id"] = std::to_string(tab);
    writeFeed("home", tab, Value::array({reply}));
    // The cast gives null when the opened screen is of another type, so callers assert the result
    // before they use it.
    return std::dynamic_pointer_cast<HomeViewController>(open(descriptor));
  }
  int openings = 0;
  // Hidden buttons are left out and the order is fixed, so one comparison with the expected list
  // checks both how many buttons show and where they stand. All three must exist even when hidden,
  // as each is dereferenced.
  static std::vector<Rect> shownButtons(HomeViewController& home) {
    std::vector<Rect> frames;
    for (const auto& b : {home.btn_HomeView_CallUS, home.btn_HomeView_Directions, home.btn_HomeView_TellFriend})
      if (!b->hidden) frames.push_back(b->frame());
    return frames;
  }
};

// --- the action buttons

TEST_F(HomeTab, ButtonsStandInARowOrAColumnByDeviceAndLayout) {
  // Places depend on how many buttons show, not on which. With Directions off on a phone, Tell
  // Friend stands at x 172 instead of 215, so the pair is still about centred. In the grid layout
  // the lowest place stays filled and the steps are 45 points on a phone and 115 on a tablet.
  struct Case {
    bool pad, grid;
    const char *call, *directions, *tell;
    std::vector<Rect> frames;  // Call Us, Directions, Tell Friend as shown
  };
  const Case cases[] = {
      {false, false, "YES", "YES", "YES", {{20, 360, 85, 37}, {117, 360, 85, 37}, {215, 360, 85, 37}}},
      {false, false, "YES", "NO", "YES", {{70, 360, 85, 37}, {172, 360, 85, 37}}},
      {false, false, "NO", "YES", "NO", {{118, 360, 85, 37}}},
      // Tablets never show Call Us.
      {true, false, "YES", "YES", "YES", {{273, 898, 85, 37}, {411, 898, 85, 37}}},
      {true, false, "YES", "NO", "YES", {{342, 898, 85, 37}}},
      // The grid layout stacks them upwards, Tell Friend lowest.
      {false, true, "YES", "YES", "YES", {{20, 270, 290, 37}, {20, 315, 290, 37}, {20, 360, 290, 37}}},
      {true, true, "NO", "YES", "YES", {{219, 753, 330, 68}, {219, 868, 330, 68}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pad ? "tablet " : "phone ") + (c.grid ? "grid " : "tabs ") + c.call + c.directions +
                 c.tell);
    // Profile and layout are set before the opening because the frames are read right after it,
    // with no later relayout to pick up a change.
    platform::Device::setProfile(c.pad ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    shell->grid = c.grid;
    auto home = openHome(homeTab(c.call, c.directions, c.tell), Value{{"id", "1"}});
    ASSERT_TRUE(home);
    EXPECT_EQ(shownButtons(*home), c.frames);
    // The frames alone don't say which buttons they belong to, so this separately requires Call Us
    // to be hidden on a tablet.
    EXPECT_TRUE(home->btn_HomeView_CallUS->hidden || !c.pad);
  }
}

TEST_F(HomeTab, ShowsTheTabBarHomeWithTitledButtonsAndNoBar) {
  auto home = openHome(homeTab("YES", "YES", "YES"), Value{{"id", "1"}});
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->navigationController()->isNavigationBarHidden());
  EXPECT_GOLDEN(driver.tree(), "home-three-buttons");
}

// Without its reply the home has no picture and no buttons' texts: it says
// the content could not be loaded, and a tap loads it.
TEST_F(HomeTab, AFailedLoadSaysSoAndATapLoadsTheHome) {
  server->setFault("/iphone/home.php", zvserver::Fault::droppedConnection());
  auto home = openHome(homeTab("YES", "YES", "YES"), Value{{"id", "1"}});
  ASSERT_TRUE(home);
  ASSERT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"));
  // The fault has to go before the tap, or the retry would meet the same dropped connection.
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  settleScreen(home);
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
  // One request for the failed load and one for the tap: the home does not retry by itself.
  EXPECT_EQ(server->requestsTo("/iphone/home.php").size(), 2u);
}

// --- what the reply hands out

TEST_F(HomeTab, TheReplysSharingKeysReplaceTheBuildsAndAMissingFacebookIdKeepsTheDefault) {
  // These stand for the build's own keys and are set once for all cases. Since the second case
  // expects them again after the first used "k2", a reply's keys must stay with its own home and
  // not be written back here.
  SocialSettings::shared().twitterConsumerKey = "buildkey";
  SocialSettings::shared().twitterConsumerSecret = "buildsecret";
  SocialSettings::shared().facebookAppID = "111111111111111";
  struct Case {
    Value reply;
    const char *key, *facebook;
  };
  const Case cases[] = {
      {Value{{"twitter_key", "k2"}, {"twitter_secret", "s2"}, {"facebook_api_key", "222"}}, "k2", "222"},
      {Value{{"facebook_api_key", ""}}, "buildkey", "111111111111111"},
      {Value::object(), "buildkey", "111111111111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    auto home = openHome(homeTab("NO", "NO", "YES"), c.reply);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->twitterOAuthConsumerKey, c.key);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), c.facebook);
  }
}

TEST_F(HomeTab, AnImageOfMoreThanAHundredCharactersIsTheInlinePicture) {
  addPicture("bg.png", zvtest::solidPng(16, 16, {200, 0, 0, 255}));
  std::string url = urlOf("bg.png");
  // The filler starts with a question mark, so the extra length falls into the query and the path
  // still names bg.png. The address must be at most 98 characters long, as the unsigned
  // subtraction would wrap below zero.
  std::string exact = url + std::string(100 - url.size() - 2, '?') + "x=";  // 100 characters: still an address
  ASSERT_EQ(exact.size(), 100u);
  auto home = openHome(homeTab("NO", "NO", "NO"), Value{{"image", exact}});
  ASSERT_TRUE(home && home->imgBackground->image);
  EXPECT_EQ(home->imgBackground->image->size(), (platform::Size{16, 16}));
  EXPECT_FALSE(home->backgroundImageView) << "the loader goes once it reported";
  EXPECT_FALSE(home->mySpinny);

  // Line breaks are added only while the text is shorter than 101 characters, so it lands on the
  // inline side of the limit. The 8 by 4 size tells this picture from the 16 by 16 one loaded by
  // address.
  std::string inline101 = platform::base64Encode(zvtest::solidPng(8, 4, {0, 200, 0, 255}));
  while (inline101.size() < 101) inline101 += "\n";
  home = openHome(homeTab("NO", "NO", "NO"), Value{{"image", inline101}});
  ASSERT_TRUE(home && home->imgBackground->image);
  EXPECT_EQ(home->imgBackground->image->size(), (platform::Size{8, 4}));
}

// --- tiles

TEST_F(HomeTab, SevenTilesFillTwoColumnsAndFlyInFromTheirSidesOnTheClock) {
  Value tiles = Value::array();
  for (int i = 0; i < 7; ++i) tiles.push_back(subTab(i));
  auto home = openHome(homeTab("NO", "NO", "NO"), Value{{"home_sub_tabs", tiles}});
  ASSERT_TRUE(home);
  ASSERT_EQ(home->tiles.size(), 7u);
  // The index gives the place: x is 20 or 175 for even or odd, and y is 15 plus 120 for each full
  // row before it. Index 5 is odd with two rows above, hence 175 and 255.
  const Rect places[] = {{20, 15, 120, 93},  {175, 15, 120, 93},  {20, 135, 120, 93}, {175, 135, 120, 93},
                         {20, 255, 120, 93}, {175, 255, 120, 93}, {20, 375, 120, 93}};
  using T = UICustomTabViewController;
  const int sides[] = {T::TopLeft, T::TopRight, T::Left, T::Right, T::BottomLeft, T::BottomRight, T::Top};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    auto& tile = *home->tiles[i];
    EXPECT_EQ(tile.view()->frame(), places[i]);
    EXPECT_EQ(tile.view()->superview(), home->view());
    EXPECT_EQ(tile.animationDirection, sides[i]);
    EXPECT_EQ(tile.tab_id, std::to_string(40 + i));
    // The title is wider than its tile, reaching 10 points past each side: 120 + 2 * 10 = 140.
    EXPECT_EQ(tile.lblTabTitle->frame(), Rect(-10, 68, 140, 25));
    ASSERT_TRUE(tile.btnTabImage->myImageView->image) << "the icon came";
  }
  // The icons start beyond the view's edge on their side.
  auto inHome = [&](int i) {
    Rect f = home->tiles[i]->btnTabImage->frame();
    Rect t = home->tiles[i]->view()->frame();
    return Rect(t.x() + f.x(), t.y() + f.y(), f.width(), f.height());
  };
  double width = home->view()->bounds().width(), height = home->view()->bounds().height();
  EXPECT_LE(inHome(0).maxX(), 0);
  EXPECT_LE(inHome(0).maxY(), 0);
  EXPECT_GE(inHome(1).x(), width);
  EXPECT_GE(inHome(4).y(), height);
  EXPECT_LE(inHome(6).maxY(), 0);

  // Past its place by the middle of the flight, on it at the end.
  double overshoot = 1e9;
  // Eighteen steps of a thirtieth of a second cover the flight's 0.6 seconds. Tile 3 comes from
  // the right and rests at x 28, so the smallest difference from 28 turns negative only if it
  // overshoots.
  for (int step = 0; step < 18; ++step) {
    platform::RunLoop::main().advance(platform::Duration(1.0 / 30));
    overshoot = std::min(overshoot, home->tiles[3]->btnTabImage->frame().x() - 28);
  }
  EXPECT_LT(overshoot, 0) << "coming from the right it passes its place to the left";
  // The steps add up to 0.6 seconds only to within rounding; the extra tenth puts the clock past
  // the end, so the icons can be compared with their exact resting frames.
  platform::RunLoop::main().advance(platform::Duration(0.1));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(home->tiles[i]->btnTabImage->frame(), Rect(28, 3, 64, 64)) << i;
  EXPECT_GOLDEN(driver.tree(), "home-seven-tiles");
}

TEST_F(HomeTab, TabletTilesAreLargerAndAPhoneShowsNoneWhenTheyAreForTabletsOnly) {
  Value tiles = Value::array({subTab(0), subTab(1), subTab(2)});
  struct Case {
    bool pad;
    Value reply;
    std::vector<Rect> frames;
  };
  // The same tablet-only reply is tried on both devices, so the empty phone grid comes from the
  // flag and not from the tiles. A null list must give an empty grid rather than a failed load.
  const Case cases[] = {
      {true, Value{{"home_sub_tabs", tiles}, {"only4ipad", "1"}},
       {{130, 150, 220, 160}, {430, 150, 220, 160}, {130, 350, 220, 160}}},
      {false, Value{{"home_sub_tabs", tiles}, {"only4ipad", "1"}}, {}},
      {true, Value{{"home_sub_tabs", nullptr}}, {}},
      {false, Value{{"home_sub_tabs", nullptr}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump() + (c.pad ? " tablet" : " phone"));
    platform::Device::setProfile(c.pad ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    auto home = openHome(homeTab("NO", "NO", "NO"), c.reply);
    ASSERT_TRUE(home);
    std::vector<Rect> frames;
    for (const auto& tile : home->tiles) frames.push_back(tile->view()->frame());
    EXPECT_EQ(frames, c.frames);
    if (c.pad && !c.frames.empty()) {
      platform::RunLoop::main().advance(platform::Duration(1));
      // The icon doubles to 128 points and is centred in the 220 wide tile: (220 - 128) / 2 = 46.
      EXPECT_EQ(home->tiles[0]->btnTabImage->frame(), Rect(46, 3, 128, 128));
      EXPECT_EQ(home->tiles[0]->lblTabTitle->frame(), Rect(-10, 135, 240, 25));
    }
  }
}

TEST_F(HomeTab, ATileWhoseIconFailsStillFliesIn) {
  Value broken = subTab(0);
  // No such icon was added, so its load fails. The flight must start on failure too, or the icon
  // would stay off-screen for good.
  broken["TabImage"] = "missing.png";
  auto home = openHome(homeTab("NO", "NO", "NO"), Value{{"home_sub_tabs", Value::array({broken})}});
  ASSERT_TRUE(home && home->tiles.size() == 1);
  EXPECT_LT(home->tiles[0]->btnTabImage->frame().maxX(), 0) << "sent off-screen for its flight";
  platform::RunLoop::main().advance(platform::Duration(1));
  EXPECT_EQ(home->tiles[0]->btnTabImage->frame(), Rect(28, 3, 64, 64));
}

TEST_F(HomeTab, ATappedTileOpensItsTabWhenTheStoredListHasIt) {
  // Tile 1 matches the stored list below in neither its tab_id, 41, nor its view name, so it must
  // open nothing. Tile 0 matches in both.
  Value tiles = Value::array({subTab(0), subTab(1, "TipCalculatorViewController")});
  // The stored entry for tab 40 has no cat_id, so this key shows whether the new screen was built
  // from the tile's descriptor or from the stored one.
  tiles[0]["cat_id"] = "3";
  platform::UserDefaults::standard().setObject(
      "tabs", Value::array({homeTab("NO", "NO", "NO"),
                            Value{{"ViewController", "RepaymentViewController"}, {"tab_id", "40"}, {"TabLabel", "Loans"}}}));
  writeFeed("loan", 40, Value::array({Value::object()}));
  auto home = openHome(homeTab("NO", "NO", "NO"), Value{{"home_sub_tabs", tiles}});
  ASSERT_TRUE(home);
  // The icon is tapped itself further down, so its flight must be over and the icon on its tile
  // first.
  platform::RunLoop::main().advance(platform::Duration(1));
  auto navigation = home->navigationController();
  root->built.clear();  // the home itself

  // Not in the stored list: nothing opens.
  ASSERT_TRUE(driver.tap("Tile 1"));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_TRUE(root->built.empty());

  // A tap on the icon counts as one on the tile.
  ASSERT_TRUE(driver.tapView(home->tiles[0]->btnTabImage));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RepaymentViewController>(navigation->topViewController()));
  ASSERT_EQ(root->built.size(), 1u);
  EXPECT_EQ(root->built[0], tiles[0]) << "built from the tile's own descriptor";
  // Two taps, one opening: the tile without a stored tab never reached the shell.
  EXPECT_EQ(shell->opened.size(), 1u);
}

TEST_F(HomeTab, InTheGridLayoutATileOpensInTheContainer) {
  shell->grid = true;
  platform::UserDefaults::standard().setObject(
      "tabs", Value::array({Value{{"ViewController", "RepaymentViewController"}, {"tab_id", "40"}}}));
  auto home = openHome(homeTab("NO", "NO", "NO"), Value{{"home_sub_tabs", Value::array({subTab(0)})}});
  ASSERT_TRUE(home);
  // In the grid layout the screen goes to the shell's container, so the home's navigation stack
  // stays at one and the sliding background is hidden instead.
  ASSERT_TRUE(driver.tap("Tile 0"));
  ASSERT_EQ(shell->opened.size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RepaymentViewController>(shell->opened[0]));
  EXPECT_EQ(home->navigationController()->viewControllers().size(), 1u);
  EXPECT_TRUE(home->imageBackgroundScrollView->hidden);
}

// --- Call Us and Directions

TEST_F(HomeTab, CallUsDialsOnlyTheNumbersDialCharacters) {
  struct Case {
    const char* telephone;
    std::optional<std::string> link;
  };
  // Digits, plus, comma and hash are kept in their order and the rest of these inputs is dropped,
  // including the brackets but not the 0 inside them. When nothing is left there is no link at
  // all, rather than an empty one.
  const Case cases[] = {
      {"+44 (0)1632 960-123", "tel://+4401632960123"},
      {"555 0100,,2#", "tel://5550100,,2#"},
      {"call the front desk", std::nullopt},
      {"", std::nullopt},
      {"555\n0100 //evil?x", "tel://5550100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.telephone);
    EXPECT_EQ(telephoneLink(c.telephone), c.link);
  }
  auto home = openHome(homeTab("YES", "NO", "NO"), Value{{"telephone", "+44 1632 960123"}});
  ASSERT_TRUE(home);
  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tap("Call Us"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url, "tel://+441632960123");
}

TEST_F(HomeTab, TwoAddressesAskWhichOneToCall) {
  // The reply's own number, 111, must not be dialled once there are two addresses to choose from.
  Value reply{{"telephone", "111"},
              {"addresses", Value::array({Value{{"city", "Leeds"}, {"state", "West Yorkshire"}, {"telephone", "222"}},
                                          Value{{"city", "York"}, {"state", "North Yorkshire"}, {"telephone", "333"}}})}};
  auto home = openHome(homeTab("YES", "NO", "NO"), reply);
  ASSERT_TRUE(home);
  ASSERT_TRUE(driver.tap("Call Us"));
  auto sheets = platform::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // The two addresses take buttons 0 and 1 in the reply's order, which puts Cancel at 2. York is
  // button 1 and so dials 333.
  EXPECT_EQ(sheets[0]->cancelButtonIndex, 2);
  EXPECT_GOLDEN(driver.tree(), "home-call-chooser");
  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tap("York, North Yorkshire"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url, "tel://333");
}

TEST_F(HomeTab, DirectionsWaitForAFreshPositionAndTakeOnlyNumbersForTheDestination) {
  auto& source = platform::LocationSource::shared();
  // One coordinate is a string and the other a number; both forms must be accepted and appear in
  // the link as the reply gave them.
  auto home = openHome(homeTab("NO", "YES", "NO"), Value{{"latitude", "53.8"}, {"longitude", -1.55}});
  ASSERT_TRUE(home);
  ASSERT_TRUE(driver.tap("Directions"));
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_GOLDEN(driver.tree(), "home-no-location");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));

  // A fix 5 seconds old is stale; one 4.9 seconds old is taken.
  auto now = platform::RunLoop::main().now();
  platform::Location fix;
  fix.coordinate = {53.5, -1.25};
  // Age is compared in whole seconds against a limit of 4: 5000 ms counts as 5 and is refused,
  // while 4900 ms is cut to 4 and passes.
  fix.timestamp = now - std::chrono::milliseconds(5000);
  source.setLocation(fix);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(home->m_foundLocation);
  fix.timestamp = now - std::chrono::milliseconds(4900);
  fix.coordinate = {53.6, -1.25};  // past the 500 m filter
  source.setLocation(fix);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(home->m_foundLocation);

  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tap("Directions"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  // The start is kept as floats and printed with six decimals, so 53.6 comes out as 53.599998,
  // while -1.25 is exact.
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url,
            mapsServiceAddress() + "maps?saddr=53.599998,-1.250000&daddr=53.8,-1.55");

  // The longitude is a valid 1 in all three calls, so the refusal comes from the latitude:
  // trailing text, null and a leading space each rule out a link.
  EXPECT_EQ(directionsLink(1, 2, Value("53.8&q=evil"), Value(1)), std::nullopt);
  EXPECT_EQ(directionsLink(1, 2, Value(nullptr), Value(1)), std::nullopt);
  EXPECT_EQ(directionsLink(1, 2, Value(" 5"), Value(1)), std::nullopt);
}

// --- Tell Friend

TEST_F(HomeTab, TellFriendOffersEveryWayOnAPhoneAndTheMailEscapesTheBusinessName) {
  // The name and the address contain each character the mail has to escape: ampersand, angle
  // brackets and double quotes. The body is HTML, so they are escaped there, in the link target as
  // well as in its text; the subject is plain text and keeps them as they are.
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"AppName", "Fish & <Chips>"}, {"AppStoreURL", "https://apps.example.com/a?b=1&c=\"2\""}});
  auto home = openHome(homeTab("NO", "NO", "YES"), Value{{"id", "1"}});
  ASSERT_TRUE(home);
  ASSERT_TRUE(driver.tap("Tell Friend"));
  EXPECT_GOLDEN(driver.tree(), "home-tell-friend");
  EXPECT_EQ(home->formatEmailBody(),
            "Hi,<br />I've been using the Fish &amp; &lt;Chips&gt; iPhone app and I think you should take a "
            "look!<br /><a href=\"https://apps.example.com/a?b=1&amp;c=&quot;2&quot;\">"
            "https://apps.example.com/a?b=1&amp;c=&quot;2&quot;</a>");
  EXPECT_EQ(home->formatEmailSubject(), "Fish & <Chips> iPhone app");
}

}  // namespace
}  // namespace zv
