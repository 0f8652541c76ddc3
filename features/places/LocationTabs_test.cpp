/*
 * Drives the location screens as a user would: feeds are written for a test server, a tab is
 * opened, a driver taps what is visible, and the checks read the screen's views, the opened URLs
 * and recorded view trees. One fixture opens screens through tab descriptors; the other pushes a
 * bare map screen, so that its region and pins can be checked without a feed. The application, the
 * position source and the device profile are shared objects, which is why tests clear or reset
 * what they leave there. Positions and dismissals need a turn of the run loop before their effect
 * is checked.
 */
#include <gtest/gtest.h>

#include "platform/services/system/Device.h"

#include <algorithm>

#include "features/places/LocationListViewController.h"
#include "features/places/LocationViewController.h"
#include "features/places/MapViewController.h"
#include "features/places/PlacesScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/screens/WebViewController.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Application.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The full record that most tests alter for their own case. Its coordinates are text, and its
// second opening entry has no closing time and holds angle brackets, so even the unaltered record
// takes the spanning cell and the escaping.
Value falmouth() {
  return Value::parse(R"({
    "id": "2", "name": "Harbour Café Falmouth", "address_1": "3 Arwenack Street", "address_2": "Custom House Quay",
    "city": "Falmouth", "state": "Cornwall", "zip": "TR11 3JQ", "telephone": "+44 1632 960 456",
    "website": "harbour-cafe.example/falmouth", "email": "falmouth@harbour-cafe.example", "image": "",
    "opening_times": [
      {"day": "Monday - Friday", "open_from": "9:00", "open_to": "16:00"},
      {"day": "Saturday & Sunday", "open_from": "By appointment <call us>", "open_to": ""}
    ],
    "latitude": "50.1526", "longitude": "-5.0663", "addresses": []
  })");
}

class LocationTabs : public zvtest::FeatureTabs {
 protected:
  LocationTabs() : FeatureTabs("placestest", PlacesScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The part after the @ holds the arguments that tell one reply from another: the list asks
    // with its tab_id alone, and a location opened from a row adds its location_id.
    writeFeed("location_list@tab_id=61", Value::parse(R"([
      {"id": "1", "city": "Plymouth", "address_1": "12 The Quay", "section": "Devon"},
      {"id": "2", "city": "Falmouth", "address_1": "3 Arwenack Street", "section": "Cornwall"},
      {"id": "3", "address_1": "Pier Cellars", "section": "Cornwall"}
    ])"));
    // A location's reply is a list holding the one record, not the bare record.
    writeFeed("location@location_id=2&tab_id=61", Value::array({falmouth()}));
    // The shared application keeps the opened URLs, and several tests compare the whole list, so
    // those of an earlier test must go.
    platform::Application::shared().clearOpenedUrls();
  }
  void TearDown() override {
    // The test of a whole week changes the shared device profile, so it is reset before the next
    // test builds its screens.
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  // An itemId of 0 names no row and leaves the list on top; another number asks the list to open
  // that location by itself.
  static Value listTab(int itemId = 0) {
    return Value{{"NavigationController", "YES"}, {"ViewController", "LocationListViewController"}, {"TabLabel", "Locations"}, {"tab_id", "61"},
                 {"item_id", std::to_string(itemId)}};
  }
  // The location screen of a tab (62 unless given), whose record the test writes.
  std::shared_ptr<LocationViewController> openLocationTab(const Value& record, std::shared_ptr<platform::ViewController>& tab,
                                                          int tabId = 62) {
    // The id goes into the feed's name and into the tab, so the screen asks for the record written
    // just before. Tests that open several different records pass a new id for each, which gives
    // every record a feed of its own. The result is null if the tab opened another kind of screen.
    std::string id = std::to_string(tabId);
    writeFeed("location@tab_id=" + id, Value::array({record}));
    tab = open(Value{{"NavigationController", "YES"}, {"ViewController", "LocationViewController"}, {"TabLabel", "Find Us"}, {"tab_id", id}});
    return std::dynamic_pointer_cast<LocationViewController>(tab);
  }
  // Each position lies 0.01 degrees north of the one before, so a test can tell which was kept
  // last: from 50.37 the fifth is 50.37 + 4 * 0.01 = 50.41. The run loop turns after each one, so
  // that they arrive one by one.
  static void givePositions(int count, double latitude = 50.37) {
    for (int i = 0; i < count; ++i) {
      platform::LocationSource::shared().setLocation(platform::Coordinate{latitude + i * 0.01, -4.14});
      platform::RunLoop::main().runUntilIdle();
    }
  }
  static std::vector<std::string> opened() {
    std::vector<std::string> urls;
    for (const auto& o : platform::Application::shared().openedUrls()) urls.push_back(o.url);
    return urls;
  }
};

TEST_F(LocationTabs, TheListOpensARowsLocationWithItsHoursMapAndActions) {
  auto tab = open(listTab());
  // The third row has no city: an empty first line, still a row.
  EXPECT_GOLDEN(tree(), "locations-list");

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Falmouth"));
  auto location = topAs<LocationViewController>();
  ASSERT_TRUE(location);
  settleScreen(location);
  // The hours load in the web view on their own time, so its text is read only once loading has
  // ended.
  ASSERT_TRUE(runUntil([&] { return !location->commentWebView->isLoading(); }));
  auto requests = server->requestsTo("/iphone/location.php");
  // One request and no more: the id of the tapped row goes out as location_id beside the tab's own
  // id.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"device", "iphone"},
                                                    {"location_id", "2"}, {"tab_id", "61"}, {"version", "4"}}));
  EXPECT_EQ(location->lblName->text, "Falmouth") << "the city before the name";
  EXPECT_EQ(location->lblAddress->text, "3 Arwenack Street, Custom House Quay\nFalmouth, Cornwall, TR11 3JQ");
  EXPECT_EQ(location->commentWebView->pageText(),
            "Opening Hours\nMonday - Friday 9:00 to 16:00\nSaturday & Sunday By appointment <call us>");
  ASSERT_EQ(location->mapView->annotations().size(), 1u);
  // The pin carries the record's name, while the heading above prefers the city.
  EXPECT_EQ(location->mapView->annotations()[0]->title(), "Harbour Café Falmouth");
  EXPECT_EQ(location->mapView->region().center, (platform::Coordinate{50.1526, -5.0663}));
  EXPECT_GOLDEN(tree(), "location-falmouth");
}

// The hours view has a fixed height, so a week must fit in it whole, and the page around it must
// scroll far enough to show its end. Both are checked on each device profile, and the tab is
// closed after each pass so that the next one is built for the new profile.
TEST_F(LocationTabs, AWholeWeekOfHoursShowsOnItsPanelAndThePageScrollsPastIt) {
  Value record = falmouth();
  record["opening_times"] = Value::array();
  for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
    record["opening_times"].push_back(Value{{"day", day}, {"open_from", "8:00"}, {"open_to", "17:00"}});
  // A day with a text for its opening and no closing time takes the spanning cell, so the week
  // mixes both kinds of row.
  record["opening_times"].push_back(Value{{"day", "Sunday"}, {"open_from", "Closed"}, {"open_to", ""}});
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    platform::Device::setProfile(pad ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    std::shared_ptr<platform::ViewController> tab;
    auto location = openLocationTab(record, tab);
    ASSERT_TRUE(location);
    ASSERT_TRUE(runUntil([&] { return !location->commentWebView->isLoading(); }));
    platform::Rect hours = location->commentWebView->frame();
    EXPECT_LE(location->commentWebView->scrollView()->contentSize.height, hours.height())
        << "the week is cut off inside its own view";
    // On a phone the hours end at 262 + 184 = 446, and the content must reach at least that far.
    EXPECT_GE(location->scrollerContent->contentSize.height, hours.maxY());
    if (pad) EXPECT_GOLDEN(tree(), "location-week-tablet");
    closeTab();
  }
}

// Item 2 matches a row, so its location opens without a tap, and going back must not open it
// again. No row has the id 9, so that list stays on top and its item_id keeps the value.
TEST_F(LocationTabs, AnItemIdOpensItsLocationOnceAndOneNoRowCarriesStaysPending) {
  auto tab = open(listTab(2));
  advance(0.5);
  auto location = topAs<LocationViewController>();
  ASSERT_TRUE(location);
  settleScreen(location);
  platform::Driver driver(window);
  ASSERT_TRUE(driver.goBack().ok);
  // The wait gives a second opening time to happen, so that the check on the top screen would
  // notice it.
  advance(1);
  EXPECT_EQ(top(), tab) << "back on the list, nothing opens again";

  auto other = open(listTab(9));
  advance(2);
  EXPECT_EQ(top(), other);
  EXPECT_EQ(std::dynamic_pointer_cast<LocationListViewController>(other)->item_id, 9);
  EXPECT_GOLDEN(tree(), "locations-list-id-pending");
}

TEST_F(LocationTabs, TheHoursPageEscapesServerTextsAndTakesOnlyAHexColour) {
  Value record = falmouth();
  // The day and the closing time get markup here; the opening time of the other entry has angle
  // brackets already. Between them all three texts of a row are checked for escaping.
  record["opening_times"][0]["day"] = "<script>alert(1)</script>";
  record["opening_times"][0]["open_to"] = "16:00\"><img src=x onerror=alert(1)>";
  std::string page = LocationViewController::openingHoursPage(record, 280, "222222");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("<td style='font-size:14px;'>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("By appointment &lt;call us&gt;</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("colspan='3'>By appointment"), std::string::npos) << "no closing time: one cell over three";
  // The width is printed with six decimals, so 280 reads 280.000000.
  EXPECT_NE(page.find("<meta name='viewport' content='width=280.000000'>"), std::string::npos);

  struct Case {
    const char* colour;
    const char* style;  // what the body's style ends with, or nullptr for no colour
  };
  // Three or six hexadecimal digits without a # are a colour. "12345" and "2222222" have the wrong
  // length, "#222222" counts seven characters, and the text that closes the style is refused by
  // its length too. A refused colour leaves the style ending right after "transparent;".
  const Case cases[] = {
      {"222222", "background-color:transparent; color:#222222;'>"},
      {"abc", "background-color:transparent; color:#abc;'>"},
      {"", nullptr},
      {"12345", nullptr},
      {"#222222", nullptr},
      {"red;}</style><script>x()</script>", nullptr},
      {"2222222", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    std::string shown = LocationViewController::openingHoursPage(falmouth(), 280, c.colour);
    if (c.style) {
      EXPECT_NE(shown.find(c.style), std::string::npos);
    } else {
      EXPECT_NE(shown.find("background-color:transparent;'>"), std::string::npos);
    }
    EXPECT_EQ(shown.find("<script>"), std::string::npos);
  }

  // Times that are null or a plain text are no list: the body stays empty, without even the
  // heading.
  for (const Value& times : {Value(nullptr), Value("Mon-Fri 9-5")}) {
    record["opening_times"] = times;
    std::string without = LocationViewController::openingHoursPage(record, 280, "");
    EXPECT_EQ(without.find("Opening Hours"), std::string::npos);
    EXPECT_TRUE(without.ends_with("background-color:transparent;'></body></html>"));
  }
}

TEST_F(LocationTabs, TheWebsiteGetsASchemeOnlyWhenItHasNone) {
  struct Case {
    const char* given;
    const char* opened;
  };
  // An address that has a scheme is kept as it is, capitals included. In the last case
  // "harbour-cafe.example" could pass for a scheme, as letters, hyphens and dots may all stand in
  // one, but no "//" follows its colon, so it is a host with a port.
  const Case cases[] = {
      {"harbour-cafe.example/falmouth", "http://harbour-cafe.example/falmouth"},
      {"http://harbour-cafe.example/", "http://harbour-cafe.example/"},
      {"https://harbour-cafe.example/", "https://harbour-cafe.example/"},
      {"HTTPS://harbour-cafe.example/", "HTTPS://harbour-cafe.example/"},
      {"harbour-cafe.example:8080/menu", "http://harbour-cafe.example:8080/menu"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocationViewController::websiteAddress(c.given), c.opened) << c.given;
}

// The actions run one after another on the same screen, so each step has to leave it as it was:
// pages are closed with goBack and the composer is cancelled before the next tap.
TEST_F(LocationTabs, EachContactActionOpensItsLink) {
  std::shared_ptr<platform::ViewController> tab;
  auto location = openLocationTab(falmouth(), tab);
  ASSERT_TRUE(location);
  platform::Driver driver(window);

  // Call: the number without its blanks.
  ASSERT_TRUE(driver.tap("Call Us"));
  EXPECT_EQ(opened(), std::vector<std::string>{"tel://+441632960456"});

  // Website: in the app's browser, the address given a scheme.
  ASSERT_TRUE(driver.tap("View Website"));
  auto page = topAs<WebViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Website");
  EXPECT_EQ(page->strURL, "http://harbour-cafe.example/falmouth");
  ASSERT_TRUE(driver.goBack().ok);

  // E-mail: a composer to the location, subject "Contact".
  ASSERT_TRUE(driver.tap("Email Us"));
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(navigation->modalViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->message().subject, "Contact");
  EXPECT_EQ(composer->message().to, std::vector<std::string>{"falmouth@harbour-cafe.example"});
  composer->cancel();
  // The dismissal ends in the run loop; before that the composer could still be the modal screen.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(navigation->modalViewController());

  // Get Here: first it needs a position, then it goes to the record's place.
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap("Get Here"));
  // No position has been given yet, so Get Here can only show its alert. After one position the
  // same tap opens the directions.
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->title, "No Location");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  givePositions(1);
  ASSERT_TRUE(driver.tap("Get Here"));
  // The start is a float printed with six decimals, so 50.37 reads 50.369999. The destination is
  // the record's own text and keeps its digits.
  EXPECT_EQ(opened().back(), mapsServiceAddress() + "maps?saddr=50.369999,-4.140000&daddr=50.1526,-5.0663");

  // Map: the full map screen with the location's pin.
  ASSERT_TRUE(driver.tap("Map"));
  auto map = topAs<MapViewController>();
  ASSERT_TRUE(map);
  ASSERT_EQ(map->mapView->annotations().size(), 1u);
  EXPECT_EQ(map->mapView->annotations()[0]->subtitle(), "3 Arwenack Street");
  EXPECT_EQ(map->mapView->region().center, (platform::Coordinate{50.1526, -5.0663}));
  EXPECT_EQ(map->dict, falmouth());
  // Its own Get Here goes to the record's place from the position the map found.
  givePositions(1, 50.38);
  // The start is now 50.38, printed as 50.380001, which shows that the map screen uses the
  // position it was given and not an older one.
  ASSERT_TRUE(driver.tap("Get Here"));
  EXPECT_EQ(opened().back(), mapsServiceAddress() + "maps?saddr=50.380001,-4.140000&daddr=50.1526,-5.0663");
  EXPECT_GOLDEN(tree(), "location-contact-map");
}

TEST_F(LocationTabs, SeveralAddressesAskWhereToAndTheFifthPositionIsTheLast) {
  Value record = falmouth();
  record["addresses"] = Value::parse(R"([
    {"city": "Plymouth", "state": "Devon", "latitude": "50.3655", "longitude": "-4.1425"},
    {"city": "Falmouth", "state": "Cornwall", "latitude": "50.1526", "longitude": "-5.0663"}
  ])");
  std::shared_ptr<platform::ViewController> tab;
  auto location = openLocationTab(record, tab);
  ASSERT_TRUE(location);
  platform::RunLoop::main().runUntilIdle();
  // Seven positions are given but the counter stops at five: the kept latitude is 50.41, and the
  // sixth and seventh, 50.42 and 50.43, change nothing.
  givePositions(7);
  EXPECT_EQ(location->position.counter, 5);
  EXPECT_FLOAT_EQ(location->position.m_curLatitude, 50.41f) << "the fifth position stays";

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Get Here"));
  auto sheets = platform::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_GOLDEN(driver.tree(), "location-directions-chooser");
  // The choice decides the destination: the link holds Plymouth's coordinates, not those of the
  // record itself, which are Falmouth's.
  ASSERT_TRUE(driver.tap("Plymouth, Devon"));
  EXPECT_EQ(opened(), std::vector<std::string>{mapsServiceAddress() +
                                               "maps?saddr=50.410000,-4.140000&daddr=50.3655,-4.1425"});
}

TEST_F(LocationTabs, ARecordWithoutPositionOrSiteHasNoPinAndItsActionsDoNothing) {
  // No site is absent, null or an empty text: none has a page to open.
  const Value sites[] = {Value(nullptr), Value("")};
  // Each pass opens a tab of its own, 70 and then 71, so the second record does not share a feed
  // with the first.
  int tabId = 70;
  for (const Value& site : sites) {
    SCOPED_TRACE(site.dump());
    Value record = falmouth();
    record["latitude"] = nullptr;
    record["longitude"] = nullptr;
    record["website"] = site;
    record["email"] = nullptr;
    std::shared_ptr<platform::ViewController> tab;
    auto location = openLocationTab(record, tab, tabId++);
    ASSERT_TRUE(location);
    EXPECT_TRUE(location->mapView->annotations().empty());
    // The website does not show in the picture of the screen, so one recorded tree is enough for
    // both passes.
    if (site.is_null()) EXPECT_GOLDEN(tree(), "location-without-position");
    platform::Driver driver(window);
    ASSERT_TRUE(driver.tap("View Website"));
    EXPECT_EQ(top(), location);
    ASSERT_TRUE(driver.tap("Map"));
    EXPECT_EQ(top(), location);
    // With a position at hand the missing destination is the only reason left for nothing to open;
    // without one the tap would end in the alert instead.
    givePositions(1);
    ASSERT_TRUE(driver.tap("Get Here"));
    EXPECT_TRUE(opened().empty());
    ASSERT_TRUE(driver.tap("Email Us"));
    auto composer =
        std::dynamic_pointer_cast<platform::MailComposeViewController>(navigation->modalViewController());
    ASSERT_TRUE(composer);
    // A record without an e-mail address still gets its composer, with the recipients left empty.
    EXPECT_TRUE(composer->message().to.empty());
    composer->cancel();
    platform::RunLoop::main().runUntilIdle();
  }
}

TEST_F(LocationTabs, PinMapAndGetHereTakeCoordinatesAsNumbersOrTheirTextOnlyOnTheGlobe) {
  struct Case {
    Value latitude, longitude;
    const char* destination;  // nullptr: no pin, and no map or directions to open
  };
  // Numbers and their text must lead to the same link. The limits belong to the globe, so -90 and
  // 180 are taken, while 95 and -181 lie past them. In those two cases one coordinate is good, and
  // that alone must not place a pin.
  const Case cases[] = {
      {Value(50.1526), Value(-5.0663), "50.1526,-5.0663"},
      {Value("50.1526"), Value("-5.0663"), "50.1526,-5.0663"},
      {Value(-90), Value("180"), "-90,180"},
      {Value(95), Value(-5.0663), nullptr},
      {Value("50.1526"), Value("-181"), nullptr},
  };
  int tabId = 80;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latitude.dump() + ", " + c.longitude.dump());
    // The links are compared as a whole list, so those of the pass before are cleared first.
    platform::Application::shared().clearOpenedUrls();
    Value record = falmouth();
    record["latitude"] = c.latitude;
    record["longitude"] = c.longitude;
    std::shared_ptr<platform::ViewController> tab;
    auto location = openLocationTab(record, tab, tabId++);
    ASSERT_TRUE(location);
    if (&c == &cases[0]) EXPECT_GOLDEN(tree(), "location-numeric-position");
    EXPECT_EQ(location->mapView->annotations().size(), c.destination ? 1u : 0u);

    platform::Driver driver(window);
    // The position comes first, so that an empty list of links is due to the destination and not
    // to a missing start.
    givePositions(1);
    ASSERT_TRUE(driver.tap("Get Here"));
    if (c.destination) {
      EXPECT_EQ(opened(), std::vector<std::string>{mapsServiceAddress() + "maps?saddr=50.369999,-4.140000&daddr=" +
                                                   c.destination});
    } else {
      EXPECT_TRUE(opened().empty());
    }

    ASSERT_TRUE(driver.tap("Map"));
    // The map screen must open exactly when there is a destination; on a refused one the location
    // stays on top.
    EXPECT_EQ(topAs<MapViewController>() != nullptr, c.destination != nullptr);
  }
}

// --- the map screen

class MapScreen : public zvtest::FeatureTabs {
 protected:
  MapScreen() : FeatureTabs("placestest", PlacesScreens::registerScreens) {}
  // Puts the map screen on a plain navigation stack, without a tab or a feed. It is pushed without
  // animation and the run loop turns once, so the screen is up before a test adds its points.
  std::shared_ptr<MapViewController> present() {
    window = std::make_shared<platform::Window>(platform::Device::screenBounds());
    auto map = std::make_shared<MapViewController>();
    navigation = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(map, false);
    platform::RunLoop::main().runUntilIdle();
    return map;
  }
};

TEST_F(MapScreen, TheRegionHoldsEveryPointTheEquatorAndPrimeMeridianIncluded) {
  struct Case {
    const char* name;
    std::vector<platform::Coordinate> points;
    platform::CoordinateRegion region;
  };
  // The centre lies midway between the outermost points and each span is their distance plus
  // 0.0005. For 10.0 and 10.2 that is 10.1 and 0.2005; a single point has no distance and keeps
  // 0.0005. The cases with a 0 show that such a coordinate is a real one and not a missing one.
  const Case cases[] = {
      {"one point", {{40.0, -3.5}}, {{40.0, -3.5}, {0.0005, 0.0005}}},
      {"two points", {{10.0, 20.0}, {10.2, 20.4}}, {{10.1, 20.2}, {0.2005, 0.4005}}},
      {"on the equator", {{0.0, 32.5}, {1.0, 33.0}}, {{0.5, 32.75}, {1.0005, 0.5005}}},
      {"either side of it", {{-1.0, 0.0}, {0.0, 2.0}, {1.0, 1.0}}, {{0.0, 1.0}, {2.0005, 2.0005}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto map = present();
    for (const auto& p : c.points) map->addLocation(p.latitude, p.longitude, "Pin", "");
    auto region = map->pointsRegion();
    EXPECT_NEAR(region.center.latitude, c.region.center.latitude, 1e-9);
    EXPECT_NEAR(region.center.longitude, c.region.center.longitude, 1e-9);
    EXPECT_NEAR(region.span.latitudeDelta, c.region.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, c.region.span.longitudeDelta, 1e-9);
    // The map must already show the region that was worked out, after the last point was added.
    EXPECT_EQ(map->mapView->region().center, region.center);
    EXPECT_EQ(map->mapView->annotations().size(), c.points.size());
    for (const auto& a : map->mapView->annotations())
      EXPECT_FALSE(map->mapView->viewForAnnotation(a)->hidden) << "every pin in view";
    std::string name = c.name;
    // The case's name becomes part of the recorded tree's name, with hyphens for its blanks: "one
    // point" gives map-region-one-point.
    std::replace(name.begin(), name.end(), ' ', '-');
    EXPECT_GOLDEN(platform::Driver(window).tree(), "map-region-" + name);
  }
}

// All three points get a pin, but directions can have one destination, and it is the first point
// added, not the nearest or the last.
TEST_F(MapScreen, DirectionsToSeveralPointsGoToTheFirst) {
  auto map = present();
  map->addLocation(50.3655, -4.1425, "Barbican", "");
  map->addLocation(50.1526, -5.0663, "Falmouth", "");
  map->addLocation(0.0, 0.0, "Null Island", "");
  platform::Driver driver(window);
  EXPECT_GOLDEN(driver.tree(), "map-three-points");
  // This fixture has no set-up that clears the links, so the test does it before it counts them.
  platform::Application::shared().clearOpenedUrls();
  platform::LocationSource::shared().setLocation(platform::Coordinate{50.37, -4.14});
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap("Get Here"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url,
            mapsServiceAddress() + "maps?saddr=50.369999,-4.140000&daddr=50.3655,-4.1425");
}

// An error from the position source must reach the user as one alert, with the map screen still
// there behind it.
TEST_F(MapScreen, ALocationErrorIsAnAlert) {
  auto map = present();
  platform::LocationSource::shared().failWithError(platform::Error{"LocationError", 0, "unknown"});
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->title, "Alert!");
  EXPECT_GOLDEN(platform::Driver(window).tree(), "map-location-error");
}

}  // namespace
}  // namespace zv
