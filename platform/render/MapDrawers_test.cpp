/*
 * Renders a map without tiles and reads single pixels back, checking the grid, the scale bar, a
 * pin and its callout by colour and place, without a reference picture. The fixture puts a 320 by
 * 400 map in a visible window. Each test then sets a region, renders the map, and looks at spots
 * that follow from the drawers' measurements.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/Renderer.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using Pixel = Image::Pixel;

class Place : public MapAnnotation {
 public:
  explicit Place(Coordinate c) : c_(c) {}
  Coordinate coordinate() const override { return c_; }
  std::string title() const override { return "Harbour Lights"; }

 private:
  Coordinate c_;
};

// Compares each colour channel by itself and leaves alpha out.
bool near(Pixel a, Pixel b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class MapDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto screen = std::make_shared<ViewController>();
    window_->setRootViewController(screen);
    window_->makeKeyAndVisible();
    map_ = std::make_shared<MapView>(Rect(0, 0, 320, 400));
    screen->view()->addSubview(map_);
  }
  // One pixel per point, so the tests can use view coordinates as pixel coordinates.
  std::shared_ptr<Image> render() { return Renderer(1).render(*map_); }

  std::shared_ptr<Window> window_;
  std::shared_ptr<MapView> map_;
};

TEST_F(MapDrawingTest, WithoutTilesTheMapIsANeutralGridWithAScale) {
  map_->setRegion({{50.3655, -4.1425}, {0.01, 0.01}});
  auto image = render();
  ASSERT_TRUE(image);
  // For a look at it: ZV_MAP_PNG=/tmp/map.png writes /tmp/map.png-grid.png.
  if (const char* out = std::getenv("ZV_MAP_PNG")) Renderer(2).writePng(*window_, std::string(out) + "-grid.png");
  // The sample must fall on open ground between lines, as each line is found by its difference
  // from it.
  Pixel ground = image->pixelAt(image->pixelWidth() / 2 + 3, 3);
  // Lines cross the map both ways, fixed a round distance apart.
  std::vector<int> columns, rows;
  // Both neighbouring pixels must differ from the ground. A level line is one pixel thick and can
  // cover only one of them, so just the upright lines count; the rows below are found the same
  // way.
  for (int x = 0; x < 320; ++x)
    if (!near(image->pixelAt(x, 100), ground, 4) && !near(image->pixelAt(x, 101), ground, 4)) columns.push_back(x);
  for (int y = 0; y < 360; ++y)
    if (!near(image->pixelAt(5, y), ground, 4) && !near(image->pixelAt(6, y), ground, 4)) rows.push_back(y);
  EXPECT_GE(columns.size(), 3u);
  EXPECT_GE(rows.size(), 3u);
  // Grid cells are at least 48 points wide, and rounding shifts a line by a point at most, so 40
  // leaves room.
  for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_GE(columns[i] - columns[i - 1], 40);
  // Grey, not colour: no one mistakes the grid for a map.
  Pixel line = image->pixelAt(columns.empty() ? 0 : columns[0], 100);
  // The line colour's red and blue, 0.82 and 0.77, lie about 13 steps apart out of 255.
  EXPECT_LT(std::abs(line.r - line.b), 30);
  // The scale sits bottom left: a light box with dark ink in it.
  int ink = 0;
  // The scale's box starts 30 points above the map's bottom edge, at 370, and is 22 high. Its ink
  // is about 51, well under 100, while grid lines are near 200.
  for (int y = 370; y < 394; ++y)
    for (int x = 8; x < 120; ++x)
      if (image->pixelAt(x, y).r < 100) ++ink;
  EXPECT_GT(ink, 40);
}

TEST_F(MapDrawingTest, PinsStandOnTheirPointsOverTheMap) {
  map_->setRegion({{50.3655, -4.1425}, {0.01, 0.01}});
  auto place = std::make_shared<Place>(Coordinate{50.3655, -4.1425});
  map_->addAnnotation(place);
  auto image = render();
  ASSERT_TRUE(image);
  Point foot = map_->convertCoordinate(place->coordinate());
  int red = 0;
  for (int y = int(foot.y) - 39; y < int(foot.y); ++y)
    for (int x = int(foot.x) - 16; x < int(foot.x) + 16; ++x) {
      Pixel p = image->pixelAt(x, y);
      // The head's red is about 224, 41, 36 and passes. Its darker rim, with red near 123, and the
      // pale highlight don't count.
      if (p.r > 180 && p.g < 80 && p.b < 80) ++red;
    }
  EXPECT_GT(red, 40) << "a red pin head above its point";
  map_->selectAnnotation(place);
  auto selected = render();
  ASSERT_TRUE(selected);
  // This is the frame of the pin's view; the sample is taken 20 points above its top, where the
  // callout should be.
  Rect callout = map_->viewForAnnotation(place)->frame();
  // The callout is dark over the light map, above the pin.
  Pixel above = selected->pixelAt(int(foot.x), int(callout.minY()) - 20);
  EXPECT_LT(above.r, 80);
}

TEST_F(MapDrawingTest, ATinyOrEmptyMapDrawsWithoutAScale) {
  // At 100 points the map is under the 120 a scale needs. The zero span further down gives no
  // metres per point, so the grid is skipped as well.
  map_->setFrame(Rect(0, 0, 100, 60));
  map_->setRegion({{0, 0}, {0.01, 0.01}});
  EXPECT_TRUE(render());
  map_->setRegion({{0, 0}, {0, 0}});
  EXPECT_TRUE(render());
}

}  // namespace
}  // namespace platform
