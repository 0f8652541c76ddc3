/*
 * Drives the directions tab through a written feed, a location source set by hand and the log of
 * URLs the app asked to open. The tab tests put the feed, and any device profile or permission, in
 * place before opening the tab, so that the screen loads with them. Positions, opened URLs and
 * alerts live in shared platform objects, so the fixture clears them around the tests. The last
 * test calls mapsURL directly and opens no tab.
 */
#include "features/contact/DirectionViewController.h"

#include <gtest/gtest.h>

#include <fstream>

#include "features/contact/ContactScreens.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Application.h"
#include "platform/services/location/MapsService.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Goes into both the feed and the tab descriptor, so that the tab asks for the feed the test
// wrote.
constexpr int kDirectionsTab = 23;
const std::string kMaps = platform::kMapsServiceBase;

class DirectionsTab : public zvtest::FeatureTabs {
 protected:
  DirectionsTab() : FeatureTabs("directionstest", ContactScreens::registerScreens) {}
  // Permission is granted after the reset, so that the reset can't undo it. A test about refusal
  // overrides it before opening the tab.
  void SetUp() override {
    FeatureTabs::SetUp();
    platform::Application::shared().clearOpenedUrls();
    platform::LocationSource::shared().reset();
    platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::Authorized);
  }
  // The device profile is put back as well, or the tablet test would change the layout of the
  // tests after it.
  void TearDown() override {
    platform::AlertView::discardAll();
    platform::LocationSource::shared().reset();
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  std::shared_ptr<DirectionViewController> openTab() {
    return open<DirectionViewController>(tabDescriptor("DirectionViewController", "Find us", kDirectionsTab));
  }
  // Null when the cell is missing or of another class, so callers assert the result before using
  // it.
  static std::shared_ptr<StandardTableCell> cellAt(const std::shared_ptr<DirectionViewController>& tab, int section, int row) {
    return std::dynamic_pointer_cast<StandardTableCell>(tab->masterTableView->cellForRowAtIndexPath({section, row}));
  }
  // Runs the main loop until it is idle, so that the tab has dealt with the position by the time
  // this returns.
  static void standAt(double latitude, double longitude) {
    platform::LocationSource::shared().setLocation(platform::Coordinate{latitude, longitude});
    platform::RunLoop::main().runUntilIdle();
  }
  // Tests compare the whole list, which catches an extra opening as well as a wrong one.
  static std::vector<std::string> opened() {
    std::vector<std::string> urls;
    for (const auto& u : platform::Application::shared().openedUrls()) urls.push_back(u.url);
    return urls;
  }
  // With no alert up this is "", so a missing alert fails the comparison instead of reading from
  // an empty list.
  static std::string alertTitle() {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.front()->title;
  }
};

// The first place has its coordinates as text and the second as numbers, and both forms must work.
// The different section names make two sections of one row each.
const Value kTwoPlaces = Value::parse(R"([
  {"title": "High Street shop", "latitude": "51.507351", "longitude": "-0.127758", "section": "Shops"},
  {"title": "Harbour kiosk", "latitude": 50.3755, "longitude": -4.1427, "section": "Kiosks"}
])");

TEST_F(DirectionsTab, ATapBeforeAnyPositionSaysNoLocationAndAfterOneOpensTheRoute) {
  writeFeed("direction_list", kDirectionsTab, kTwoPlaces);
  auto tab = openTab();
  EXPECT_GOLDEN(driver.tree(), "directions_list");

  ASSERT_TRUE(driver.tap("High Street shop"));
  EXPECT_EQ(alertTitle(), "No Location");
  EXPECT_GOLDEN(driver.tree(), "directions_no_location");
  ASSERT_TRUE(driver.tap("Dismiss"));
  EXPECT_TRUE(opened().empty());

  // The first fresh position sets the flag and stops the updates. The earlier tap is not replayed:
  // the one URL expected below comes from the second tap.
  standAt(51.5, -0.12);
  EXPECT_TRUE(tab->m_foundLocation);
  EXPECT_FALSE(tab->locationManager->isUpdatingLocation());
  ASSERT_TRUE(driver.tap("Harbour kiosk"));
  EXPECT_EQ(opened(),
            std::vector<std::string>{kMaps + "maps?saddr=51.500000,-0.120000&daddr=50.375500,-4.142700"});
}

TEST_F(DirectionsTab, AStalePositionIsIgnoredAndUpdatesGoOn) {
  writeFeed("direction_list", kDirectionsTab, kTwoPlaces);
  auto tab = openTab();
  platform::Location stale;
  stale.coordinate = {48.85, 2.35};
  // Six seconds is over kMaxFixAgeSeconds, which is 4, so this position must not be taken.
  stale.timestamp = platform::RunLoop::main().clock().now() - platform::Duration(6);
  platform::LocationSource::shared().setLocation(stale);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(tab->m_foundLocation);
  EXPECT_TRUE(tab->locationManager->isUpdatingLocation());

  standAt(48.86, 2.34);
  EXPECT_TRUE(tab->m_foundLocation);
  // The latitude is kept as a float, and 48.86 has no exact float value, so the expected number is
  // a float too.
  EXPECT_FLOAT_EQ(tab->m_curLatitude, 48.86f);
}

TEST_F(DirectionsTab, ASinglePlaceWaitsForTheFirstPositionThenOpensOnce) {
  writeFeed("direction_list", kDirectionsTab, Value::parse(R"([{"title": "The shop", "latitude": "51.0", "longitude": "-1.5", "section": "S"}])"));
  auto tab = openTab();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(opened().empty());

  standAt(51.2, -1.4);
  // The position passes through a float: 51.2 becomes about 51.2000008 and prints as 51.200001.
  // The row's 51.0 and -1.5 are exact.
  EXPECT_EQ(opened(), std::vector<std::string>{kMaps + "maps?saddr=51.200001,-1.400000&daddr=51.000000,-1.500000"});
  // Showing the single row again must not open its route a second time.
  tab->masterTableView->reloadData();
  window->layoutIfNeeded();
  EXPECT_EQ(opened().size(), 1u);
}

TEST_F(DirectionsTab, ASinglePlaceWithLocationRefusedSaysNoLocation) {
  // Refused before the tab opens, so the single row ends in the alert without any tap or position.
  platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::Denied);
  writeFeed("direction_list", kDirectionsTab, Value::parse(R"([{"title": "The shop", "latitude": "51.0", "longitude": "-1.5", "section": "S"}])"));
  auto tab = openTab();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(alertTitle(), "No Location");
  EXPECT_TRUE(opened().empty());
}

// A row opens by itself only when it is the whole list. A check of the first section's row count
// alone would open the High Street shop here.
TEST_F(DirectionsTab, TwoSectionsOfWhichTheFirstHasOneRowOpenNothingByThemselves) {
  writeFeed("direction_list", kDirectionsTab, kTwoPlaces);
  auto tab = openTab();
  standAt(51.5, -0.12);
  EXPECT_TRUE(opened().empty());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

TEST_F(DirectionsTab, OnATabletALongPlaceNameShowsWholeAcrossTheRow) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  writeFeed("direction_list", kDirectionsTab, Value::parse(R"([
    {"title": "Harbour Café, Royal William Yard, Stonehouse", "latitude": "50.36", "longitude": "-4.16", "section": "Cafés"},
    {"title": "Bakery, Mutley Plain", "latitude": "50.38", "longitude": "-4.14", "section": "Cafés"}
  ])"));
  auto tab = openTab();
  ASSERT_TRUE(tab);
  for (int row : {0, 1}) {
    auto cell = cellAt(tab, 0, row);
    ASSERT_TRUE(cell);
    // The name is measured in the label's own font and must fit the label's width; the next check
    // keeps the label clear of the arrow.
    double needed = platform::measureText(cell->lblName->text, cell->lblName->font).width;
    EXPECT_LE(needed, cell->lblName->frame().width()) << cell->lblName->text;
    EXPECT_LE(cell->lblName->frame().maxX(), cell->nextArrowImageView->frame().minX());
  }
  EXPECT_GOLDEN(tree(), "directions-tablet");
}

// Text must be a number to its very end, so "51.5&daddr=0" and "1 #x" give "", as do an empty,
// missing or "nan" value. Range counts too: 95 is beyond latitude's 90, and 180.5 beyond
// longitude's 180.
TEST_F(DirectionsTab, MapLinksTakeOnlyCoordinatesThatAreNumbers) {
  struct Case {
    Value row;
    std::string url;
  } cases[] = {
      {Value{{"latitude", "51.5"}, {"longitude", "-0.1"}}, kMaps + "maps?saddr=1.000000,2.000000&daddr=51.500000,-0.100000"},
      {Value{{"latitude", 10}, {"longitude", 20.25}}, kMaps + "maps?saddr=1.000000,2.000000&daddr=10.000000,20.250000"},
      {Value{{"latitude", "51.5&daddr=0"}, {"longitude", "1"}}, ""},
      {Value{{"latitude", "51.5"}, {"longitude", "1 #x"}}, ""},
      {Value{{"latitude", "95"}, {"longitude", "1"}}, ""},
      {Value{{"latitude", "51.5"}, {"longitude", 180.5}}, ""},
      {Value{{"latitude", ""}, {"longitude", "1"}}, ""},
      {Value{{"longitude", "1"}}, ""},
      {Value{{"latitude", "nan"}, {"longitude", "1"}}, ""},
  };
  // The dumped row tells which case failed, since they all share this one expectation.
  for (const auto& c : cases) EXPECT_EQ(DirectionViewController::mapsURL(1, 2, c.row), c.url) << c.row.dump();
}

}  // namespace
}  // namespace zv
