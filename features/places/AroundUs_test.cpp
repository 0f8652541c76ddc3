/*
 * Drives the map, the list and the single place screen by taps and checks what they show, hold and
 * open. The AroundUs fixture writes the feed for tab 65 before each test; the map tests open that
 * tab, while the list and place tests put the screen in a window of their own and hand it its
 * data. Two places share a name, so tags, positions and descriptions tell them apart. A test that
 * wants other places must rewrite the feed before it opens the map.
 */
#include <gtest/gtest.h>

#include "features/places/AroundUsDetailView.h"
#include "features/places/AroundUsListViewController.h"
#include "features/places/AroundUsViewController.h"
#include "features/places/PlacesScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/screens/WebViewController.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Application.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Places around the harbour in three groups; one on the equator's side of
// a degree, one without a position and one with a position in words.
Value aroundUsReply() {
  // The feed is an array holding one object, which is why other code here takes element 0. No
  // place has the purple colour, so that group stays empty although its title and colours are
  // given.
  return Value::parse(R"([{
    "poi": [
      {"name": "The Dolphin", "latitude": "50.3668", "longitude": "-4.1354", "color": "C0392B",
       "description": "<p>A fishermen's pub.</p>"},
      {"name": "Mayflower Steps", "latitude": "50.3662", "longitude": "-4.1347", "color": "27AE60",
       "description": "<p>Where the Pilgrims sailed.</p>"},
      {"name": "Buoy", "latitude": "0.5", "longitude": "-4.1300", "color": "unknown",
       "description": "<p>Far out at sea.</p>"},
      {"name": "Nowhere", "latitude": "", "longitude": "-4.1", "color": "27AE60"},
      {"name": "Somewhere", "latitude": "north", "longitude": "-4.1", "color": "27AE60"},
      {"name": "Mayflower Steps", "latitude": "50.3700", "longitude": "-4.1400", "color": "27AE60",
       "description": "<p>The other steps.</p>"}
    ],
    "red_color": "C0392B", "green_color": "27AE60", "purple_color": "8E44AD",
    "red_title": "Eat & drink", "green_title": "See & do", "purple_title": "Shops",
    "red_color_text": "FFFFFF", "green_color_text": "FFFFFF", "purple_color_text": "FFFFFF"
  }])");
}

class AroundUs : public zvtest::FeatureTabs {
 protected:
  AroundUs() : FeatureTabs("placestest", PlacesScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The tab id in this name must agree with the one openMap passes.
    writeFeed("around_us@tab_id=65", aroundUsReply());
    // The opened addresses are kept by the shared application, so those of an earlier test would
    // otherwise count in this one.
    platform::Application::shared().clearOpenedUrls();
  }
  // The harbour places only, spread so that no pin covers another.
  void writeHarbourOnly() {
    // Only the poi list is replaced; the group colours and titles stay. The result is one red
    // place with tag 0 and two green ones with tags 1 and 2.
    Value reply = aroundUsReply();
    reply[0]["poi"] = Value::parse(R"([
      {"name": "The Dolphin", "latitude": "50.3600", "longitude": "-4.1500", "color": "C0392B",
       "description": "<p>A fishermen's pub.</p>"},
      {"name": "Mayflower Steps", "latitude": "50.3660", "longitude": "-4.1450", "color": "27AE60",
       "description": "<p>Where the Pilgrims sailed.</p>"},
      {"name": "Mayflower Steps", "latitude": "50.3700", "longitude": "-4.1400", "color": "27AE60",
       "description": "<p>The other steps.</p>"}
    ])");
    writeFeed("around_us@tab_id=65", reply);
  }
  // Hands the opened tab back through the parameter and returns the same object as the map screen.
  // The result is null when the tab is of another class, so the tests assert it before use.
  std::shared_ptr<AroundUsViewController> openMap(std::shared_ptr<platform::ViewController>& tab) {
    tab = open(Value{{"NavigationController", "YES"}, {"ViewController", "AroundUsViewController"}, {"TabLabel", "Around Us"}, {"tab_id", "65"}});
    return std::dynamic_pointer_cast<AroundUsViewController>(tab);
  }
  // Joins title and tag, as in "Buoy#2", so one comparison checks the order of the pins and their
  // indexes into the accepted places.
  static std::vector<std::string> titles(const std::vector<std::shared_ptr<Annotation>>& pins) {
    std::vector<std::string> out;
    for (const auto& pin : pins) out.push_back(pin->title() + "#" + std::to_string(pin->tag));
    return out;
  }
  static std::vector<std::string> names(const std::vector<Value>& places) {
    std::vector<std::string> out;
    for (const auto& place : places) out.push_back(platform::stringValue(place, "name"));
    return out;
  }
};

// Six places go in and four come out, because "" and "north" are not numbers. The third place
// keeps tag 2 and the sixth gets 3, as the two between them take no tag. The toolbar's four items
// are the flexible space at each end and the red and green buttons.
TEST_F(AroundUs, PinsStandInTheirColourGroupsAndOnlyAPlaceWithoutAPositionIsLeftOut) {
  std::shared_ptr<platform::ViewController> tab;
  auto map = openMap(tab);
  ASSERT_TRUE(map);
  auto requests = server->requestsTo("/iphone/around_us.php");
  // Exactly one request: opening the tab must not load the feed twice.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"tab_id", "65"}}));
  // Tags count the accepted places only; a colour no group has is red.
  EXPECT_EQ(titles(map->m_arrRed), (std::vector<std::string>{"The Dolphin#0", "Buoy#2"}));
  EXPECT_EQ(titles(map->m_arrGreen), (std::vector<std::string>{"Mayflower Steps#1", "Mayflower Steps#3"}));
  EXPECT_TRUE(map->m_arrPurple.empty());
  EXPECT_EQ(map->m_mapView->annotations().size(), 4u);
  // The region holds the place half a degree north of the equator too.
  EXPECT_NEAR(map->region.center.latitude, (0.5 + 50.37) / 2, 1e-9);
  // 0.0005 is kPointsMargin, added once to the whole span and not at each side.
  EXPECT_NEAR(map->region.span.latitudeDelta, 50.37 - 0.5 + 0.0005, 1e-9);
  // No purple places: no purple button.
  EXPECT_EQ(map->toolbar->items().size(), 4u);
  EXPECT_GOLDEN(tree(), "around-us-map");
}

TEST_F(AroundUs, AGroupButtonHidesAndShowsItsPinsAndClosesTheCallout) {
  writeHarbourOnly();
  std::shared_ptr<platform::ViewController> tab;
  auto map = openMap(tab);
  ASSERT_TRUE(map);
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("The Dolphin"));
  ASSERT_TRUE(map->selectedPlace());
  EXPECT_EQ(map->lblCustomAnnotationTitle, "The Dolphin");
  // The bar's place on the map is sums of degrees: checked by what it shows.
  EXPECT_EQ(driver.findAllText("The Dolphin").size(), 2u) << "the pin and the bar's title";
  EXPECT_TRUE(driver.findText("Info!"));
  EXPECT_TRUE(driver.findText("Directions"));

  // Kept to compare with the region after the group is shown again.
  auto fitted = map->m_mapView->region();
  ASSERT_TRUE(driver.tap("See & do"));
  EXPECT_FALSE(map->selectedPlace()) << "the callout closes";
  EXPECT_FALSE(map->m_showGreen);
  // Only the red pin is left: both green pins and the callout's own annotation are gone.
  EXPECT_EQ(map->m_mapView->annotations().size(), 1u);
  // The text is found on the button's label, so the dimming is read from the view above it, the
  // button.
  EXPECT_EQ(driver.findText("See & do")->superview()->alpha, 0.5);
  // Moves the map away first; otherwise the region would match at the end even if showing the
  // group did not set it.
  map->m_mapView->setRegion({{50.0, -4.0}, {1, 1}});
  ASSERT_TRUE(driver.tap("See & do"));
  EXPECT_EQ(map->m_mapView->annotations().size(), 3u);
  EXPECT_EQ(map->m_mapView->region(), fitted) << "fitted to every place again";
}

// Both green pins are called Mayflower Steps, so finding the place by name would give the first.
// The pin is therefore tapped through its view and not by its text.
TEST_F(AroundUs, InfoAndDirectionsTakeThePlaceOfThePinNotTheFirstOfItsName) {
  writeHarbourOnly();
  std::shared_ptr<platform::ViewController> tab;
  auto map = openMap(tab);
  ASSERT_TRUE(map);
  auto second = map->m_arrGreen[1];
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tapView(map->m_mapView->viewForAnnotation(second)));
  ASSERT_TRUE(driver.tap("Info!"));
  auto page = topAs<WebViewController>();
  ASSERT_TRUE(page);
  // The page loads over several turns of the run loop, so its text can be read only once loading
  // has ended.
  ASSERT_TRUE(runUntil([&] { return !page->webview->isLoading(); }));
  EXPECT_EQ(page->webview->pageText(), "The other steps.");
  ASSERT_TRUE(driver.goBack().ok);

  // The callout is still open; its pin tapped again closes it, and once more opens it.
  ASSERT_TRUE(driver.tapView(map->m_mapView->viewForAnnotation(second)));
  EXPECT_FALSE(map->selectedPlace());
  ASSERT_TRUE(driver.tapView(map->m_mapView->viewForAnnotation(second)));
  ASSERT_TRUE(driver.tap("Directions"));
  auto place = topAs<AroundUsDetailView>();
  ASSERT_TRUE(place);
  // The first steps are at 50.3660, so this latitude proves that the second place was passed on.
  EXPECT_EQ(platform::stringValue(place->dict, "latitude"), "50.3700");
  // 1 is kGreen, the group worked out again from the place's colour.
  EXPECT_EQ(place->pinColour, 1u);
}

// These places have no position. The list shows them all the same, while the map would leave them
// out.
TEST_F(AroundUs, TheListShowsAndHidesGroupsAndEachRowsInfoFollowsItsPlace) {
  // The list takes the object itself, so the outer array is removed here.
  Value reply = aroundUsReply()[0];
  reply["poi"] = Value::parse(R"([
    {"name": "A", "color": "C0392B", "description": "<p>About A</p>"},
    {"name": "B", "color": "27AE60", "description": "<p>About B</p>"},
    {"name": "C", "color": "C0392B", "description": "<p>About C</p>"}
  ])");
  PlacesScreens::registerScreens();
  auto list = std::make_shared<AroundUsListViewController>();
  list->setMasterData(reply);
  list->setTitle("Around Us");
  auto navigation = std::make_shared<platform::NavigationController>(list);
  auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  platform::Driver driver(window);
  EXPECT_EQ(names(list->arrayList), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_GOLDEN(driver.tree(), "around-us-list");

  ASSERT_TRUE(driver.tap("Eat & drink"));
  EXPECT_EQ(names(list->arrayList), std::vector<std::string>{"B"});
  ASSERT_TRUE(driver.tap("Eat & drink"));
  // A group shown again goes to the end and not back to its old rows: A, B, C becomes B, then B,
  // A, C. Row numbers therefore change with each tap on a group button.
  EXPECT_EQ(names(list->arrayList), (std::vector<std::string>{"B", "A", "C"}));
  // Brings the cells up to date with the new order before they are inspected.
  window->layoutIfNeeded();

  // One recogniser per cell however often the rows are filled.
  for (const auto& cell : driver.findAllOfClass("AroundUsCellView"))
    EXPECT_EQ(std::dynamic_pointer_cast<AroundUsCellView>(cell)->btnInfo->gestureRecognizers().size(), 1u);
  auto third = std::dynamic_pointer_cast<AroundUsCellView>(list->masterTableView->cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(third);
  // The button's tag is its row, which displayPOIInfo takes to find the place. A tag left from an
  // earlier filling would open the wrong description.
  ASSERT_EQ(third->btnInfo->tag, 2);
  list->displayPOIInfo(third->btnInfo->tag);
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return !page->webview->isLoading(); }));
  EXPECT_EQ(page->webview->pageText(), "About C");
  ASSERT_TRUE(driver.goBack().ok);

  // B is in row 0 by now, having started in row 1, so the tap must follow the present order.
  ASSERT_TRUE(driver.tap("B"));
  auto place = std::dynamic_pointer_cast<AroundUsDetailView>(navigation->topViewController());
  ASSERT_TRUE(place);
  EXPECT_EQ(platform::stringValue(place->dict, "name"), "B");
}

TEST_F(AroundUs, APlaceNearTheEquatorGetsDirectionsAndSeveralAddressesAsk) {
  PlacesScreens::registerScreens();
  auto place = std::make_shared<AroundUsDetailView>();
  place->setDict(Value{{"name", "Buoy"}, {"latitude", "0.5"}, {"longitude", "-4.13"}});
  auto navigation = std::make_shared<platform::NavigationController>(place);
  auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(place->mapAroundUs->annotations().size(), 1u);
  EXPECT_EQ(place->mapAroundUs->region().center, (platform::Coordinate{0.5, -4.13}));
  platform::Driver driver(window);
  EXPECT_GOLDEN(driver.tree(), "around-us-place");

  // No location has been set in this test yet, so the first tap brings an alert. The single opened
  // address counted further down comes from the second tap.
  ASSERT_TRUE(driver.tap("Get Here"));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  platform::LocationSource::shared().setLocation(platform::Coordinate{0.25, -4.0});
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap("Get Here"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  // The start is printed from numbers with six decimals, while the destination keeps the place's
  // own text, "0.5".
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url,
            mapsServiceAddress() + "maps?saddr=0.250000,-4.000000&daddr=0.5,-4.13");

  // Changes the place while its screen is open; the next tap must already see the two addresses.
  place->dict["addresses"] = Value::parse(R"([
    {"city": "Plymouth", "state": "Devon", "latitude": "50.3655", "longitude": "-4.1425"},
    {"city": "Falmouth", "state": "Cornwall", "latitude": "50.1526", "longitude": "-5.0663"}
  ])");
  ASSERT_TRUE(driver.tap("Get Here"));
  auto sheets = platform::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // The addresses take indexes 0 and 1, so the cancel button comes after them at 2.
  EXPECT_EQ(sheets[0]->cancelButtonIndex, 2);
  // The destination must now be the chosen address and no longer the place's own position.
  ASSERT_TRUE(driver.tap("Falmouth, Cornwall"));
  EXPECT_EQ(platform::Application::shared().openedUrls().back().url,
            mapsServiceAddress() + "maps?saddr=0.250000,-4.000000&daddr=50.1526,-5.0663");
}

}  // namespace
}  // namespace zv
