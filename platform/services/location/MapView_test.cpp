/*
 * Checks a map view inside a key window: where pins and callouts land, how a requested region is
 * widened to the view's shape, how zooming fits annotations and how the user's position arrives.
 * The fixture attaches a delegate that supplies pin views and logs its callbacks as strings. The
 * tests steer the map directly or by tapping visible text, then compare that log, the geometry and
 * the text on screen.
 */
#include "platform/services/location/MapView.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// A pin model as the location and map screens have one.
class Pin : public MapAnnotation {
 public:
  Pin(Coordinate c, std::string t, std::string s, PinColor colour = PinColor::Red)
      : c_(c), title_(std::move(t)), subtitle_(std::move(s)), colour(colour) {}
  Coordinate coordinate() const override { return c_; }
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }

 private:
  Coordinate c_;
  std::string title_, subtitle_;

 public:
  // Public, and not part of the MapAnnotation interface, so the delegate has to cast back to Pin
  // to read it.
  PinColor colour;
};

struct MapScreenDelegate : MapViewDelegate {
  std::vector<std::string> calls;
  // Takes a spare view from the map when there is one and makes a new one otherwise. Colour,
  // callout and accessory are set on both paths, because a reused view may still carry the
  // settings of its last pin.
  std::shared_ptr<AnnotationView> viewForAnnotation(MapView& map, const std::shared_ptr<MapAnnotation>& a) override {
    auto view = map.dequeueReusableAnnotationView("pin");
    if (!view) view = std::make_shared<AnnotationView>(a, "pin");
    view->pinColor = std::dynamic_pointer_cast<Pin>(a)->colour;
    view->canShowCallout = true;
    auto more = Button::withType(ButtonType::DetailDisclosure);
    // The driver taps the button by this label.
    more->accessibilityLabel = "More";
    view->rightCalloutAccessoryView = more;
    return view;
  }
  void didSelectAnnotationView(MapView&, AnnotationView& v) override {
    calls.push_back("select " + v.annotation->title());
  }
  void didDeselectAnnotationView(MapView&, AnnotationView& v) override {
    calls.push_back("deselect " + v.annotation->title());
  }
  void calloutAccessoryControlTapped(MapView&, AnnotationView& v, Control&) override {
    calls.push_back("accessory " + v.annotation->title());
  }
  void didUpdateUserLocation(MapView&, const Location& l) override {
    // The cast drops the fraction, so latitude 51.5 is logged as "user 51" and the expected text
    // does not depend on how a double is printed.
    calls.push_back("user " + std::to_string(static_cast<int>(l.coordinate.latitude)));
  }
};

class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<Window>();
    auto screen = std::make_shared<ViewController>();
    window_->setRootViewController(screen);
    window_->makeKeyAndVisible();
    // The square of 320 puts the map's centre at (160, 160), which the pin test relies on.
    map_ = std::make_shared<MapView>(Rect(0, 0, 320, 320));
    screen->view()->addSubview(map_);
    delegate_ = std::make_shared<MapScreenDelegate>();
    map_->setDelegate(delegate_);
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<MapView> map_;
  std::shared_ptr<MapScreenDelegate> delegate_;
  Driver driver_;
};

TEST_F(MapViewTest, PinsStandOnTheirPointsAndATapShowsTheCallout) {
  auto shop = std::make_shared<Pin>(Coordinate{40.0, -3.5}, "Shop", "12 Main St", PinColor::Green);
  auto cafe = std::make_shared<Pin>(Coordinate{40.001, -3.5}, "Cafe", "Corner");
  // Centred on Shop, so its pin belongs at (160, 160). Cafe lies 0.001 degrees further north, a
  // fifth of the latitude span, or about 64 points higher, which keeps the two pins apart for
  // tapping.
  map_->setRegion({{40.0, -3.5}, {0.005, 0.005}});
  map_->addAnnotations({shop, cafe});
  auto shopView = map_->viewForAnnotation(shop);
  ASSERT_TRUE(shopView);
  EXPECT_EQ(shopView->pinColor, PinColor::Green);
  Point at = map_->convertCoordinate(shop->coordinate());
  EXPECT_NEAR(at.x, 160, 1e-6);
  EXPECT_NEAR(at.y, 160, 1e-6);
  EXPECT_NEAR(shopView->frame().midX(), 160, 1e-6);
  // The bottom middle of the pin's view marks the coordinate, not the centre of its frame.
  EXPECT_NEAR(shopView->frame().maxY(), 160, 1e-6);

  ASSERT_TRUE(driver_.tap("Cafe"));
  EXPECT_EQ(map_->selectedAnnotations(), std::vector<std::shared_ptr<MapAnnotation>>{cafe});
  EXPECT_TRUE(driver_.findText("Corner"));  // the callout's subtitle
  // Only one pin stays selected: this tap has to deselect Cafe before it selects Shop, and the log
  // below checks that order.
  ASSERT_TRUE(driver_.tap("Shop"));
  ASSERT_TRUE(driver_.tap("More"));
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"select Cafe", "deselect Cafe", "select Shop", "accessory Shop"}));

  // Shop is still selected here, so removing it must also clear the selection, take its callout
  // away and leave a view for reuse.
  map_->removeAnnotation(shop);
  EXPECT_TRUE(map_->selectedAnnotations().empty());
  EXPECT_FALSE(driver_.findText("12 Main St"));
  EXPECT_TRUE(map_->dequeueReusableAnnotationView("pin"));
}

TEST_F(MapViewTest, RegionFollowsTheViewsProportionsOnTheGround) {
  // At 60 degrees a degree of longitude is half one of latitude on the ground.
  struct Case {
    const char* name;
    Rect frame;
    CoordinateRegion asked;
    CoordinateSpan shown;
  };
  // The shown region keeps the asked one inside it and grows along one axis to match the view. In
  // the tall case 0.1 by 0.4 in a view twice as wide as high needs 0.2 of latitude. In the last
  // case 0.2 of longitude at 60 degrees is only 0.1 on the ground, so a width of 0.2 on the ground
  // takes 0.4 degrees.
  const Case cases[] = {
      {"square view, square on the equator", Rect(0, 0, 320, 320), {{0, 20}, {0.2, 0.2}}, {0.2, 0.2}},
      {"wide view on the equator", Rect(0, 0, 320, 160), {{0, 20}, {0.2, 0.2}}, {0.2, 0.4}},
      {"tall view on the equator", Rect(0, 0, 320, 160), {{0, 20}, {0.1, 0.4}}, {0.2, 0.4}},
      {"square view, square on the ground at 60", Rect(0, 0, 320, 320), {{60, 20}, {0.1, 0.2}}, {0.1, 0.2}},
      {"square view, square in degrees at 60", Rect(0, 0, 320, 320), {{60, 20}, {0.2, 0.2}}, {0.2, 0.4}},
      {"wide view at 60", Rect(0, 0, 320, 160), {{60, 20}, {0.1, 0.2}}, {0.1, 0.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame comes first, since the region is fitted to the proportions the view has when it is
    // set.
    map_->setFrame(c.frame);
    map_->setRegion(c.asked);
    EXPECT_EQ(map_->region().center, c.asked.center);
    EXPECT_NEAR(map_->region().span.latitudeDelta, c.shown.latitudeDelta, 1e-9);
    EXPECT_NEAR(map_->region().span.longitudeDelta, c.shown.longitudeDelta, 1e-9);
  }
}

TEST_F(MapViewTest, ZoomFitsEveryAnnotation) {
  auto a = std::make_shared<Pin>(Coordinate{10.0, 20.0}, "A", "");
  auto b = std::make_shared<Pin>(Coordinate{10.2, 20.4}, "B", "");
  map_->addAnnotation(a);
  map_->zoomToFitAnnotations();
  EXPECT_EQ(map_->region().center, (Coordinate{10.0, 20.0}));
  // One pin has no extent of its own, so the zoom falls back to a small fixed span instead of
  // zero.
  EXPECT_DOUBLE_EQ(map_->region().span.latitudeDelta, 0.01);
  map_->addAnnotation(b);
  map_->zoomToFitAnnotations();
  // The centre is the middle of the box around both pins: (10.0 + 10.2) / 2 and (20.0 + 20.4) / 2.
  EXPECT_NEAR(map_->region().center.latitude, 10.1, 1e-9);
  EXPECT_NEAR(map_->region().center.longitude, 20.2, 1e-9);
  for (const auto& pin : {a, b}) {
    Point p = map_->convertCoordinate(pin->coordinate());
    // The rectangle leaves out a one-point rim of the 320-point map, so a pin exactly on the edge
    // would fail.
    EXPECT_TRUE(Rect(1, 1, 318, 318).contains(p)) << pin->title();
    EXPECT_FALSE(map_->viewForAnnotation(pin)->hidden);
  }
}

TEST_F(MapViewTest, ShowsTheUsersPositionFromTheLocationSource) {
  LocationSource::shared().setLocation(Coordinate{51.5, -0.12});
  map_->setShowsUserLocation(true);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"user 51"});
  ASSERT_TRUE(map_->userLocation()->location);
  // The user's position counts as an annotation itself, although no pin was added.
  EXPECT_EQ(map_->annotations().size(), 1u);
  map_->setCenterCoordinate(map_->userLocation()->coordinate());
  EXPECT_TRUE(map_->isUserLocationVisible());
  EXPECT_TRUE(driver_.findText("Current Location"));
  map_->setShowsUserLocation(false);
  EXPECT_TRUE(map_->annotations().empty());
  // With the display switched off a new position must not reach the delegate, so the log keeps its
  // single entry.
  LocationSource::shared().setLocation(Coordinate{52.5, 13.4});
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_->calls.size(), 1u);
}

}  // namespace
}  // namespace platform
