/*
 * Checks the tile arithmetic first on its own and then through a map view. Table cases pin down
 * which tile holds a coordinate, and plain tests cover the inverse functions and the choice of
 * zoom. The fixture then puts a square map in a window, sets regions and inspects where
 * visibleTiles places each tile. No test here sets a tile source, so these check keys and
 * rectangles, not pictures.
 */
#include "platform/services/location/MapTiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/location/MapView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct TileCase {
  const char* name;
  Coordinate at;
  int z;
  TileKey tile;
};

class TileForTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileForTest, FindsTheTileHoldingACoordinate) {
  const auto& c = GetParam();
  EXPECT_EQ(tiles::tileFor(c.at, c.z), c.tile);
}

INSTANTIATE_TEST_SUITE_P(
    Coordinates, TileForTest,
    ::testing::Values(
        TileCase{"World", {0, 0}, 0, {0, 0, 0}},
        // The equator and the prime meridian are edges: they belong to the tile south-east of them.
        TileCase{"EquatorAndMeridian", {0, 0}, 1, {1, 1, 1}},
        TileCase{"WestEndOfTheWorld", {0, -180}, 2, {2, 0, 2}},
        // Longitude 180 is the date line again: tile 0, not one past the edge.
        TileCase{"DateLineFromTheEast", {0, 180}, 3, {3, 0, 4}},
        TileCase{"JustBeforeTheDateLine", {0, 179.999}, 3, {3, 7, 4}},
        TileCase{"HarbourTown", {50.3655, -4.1425}, 16, {16, 32013, 22122}},
        TileCase{"HarbourTownFarOut", {50.3655, -4.1425}, 12, {12, 2000, 1382}},
        TileCase{"SouthernCity", {-33.8688, 151.2093}, 10, {10, 942, 614}},
        TileCase{"WesternCity", {40.7128, -74.0060}, 15, {15, 9647, 12320}},
        // Past Web Mercator's edge the first or last row holds the point.
        TileCase{"NearTheNorthPole", {89, 0}, 4, {4, 8, 0}},
        TileCase{"NearTheSouthPole", {-89, 0}, 4, {4, 8, 15}},
        TileCase{"NotACoordinate", {NAN, 10}, 4, {4, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapTiles, TileEdgesAreTheInverseOfThePosition) {
  EXPECT_DOUBLE_EQ(tiles::tileLongitude(0, 5), -180);
  EXPECT_DOUBLE_EQ(tiles::tileLongitude(16, 5), 0);
  EXPECT_NEAR(tiles::tileLatitude(0, 5), tiles::kMaxLatitude, 1e-9);
  EXPECT_NEAR(tiles::tileLatitude(16, 5), 0, 1e-9);
  for (double lat : {-60.0, -1.0, 0.5, 50.3655}) EXPECT_NEAR(tiles::tileLatitude(tiles::tileYAt(lat, 16), 16), lat, 1e-9);
}

TEST(MapTiles, ZoomShowsTilesAtAboutTheirOwnSize) {
  EXPECT_EQ(tiles::zoomFor(360, 256), 0);
  // log2(320 / 256) is about 0.32, which rounds down to 0.
  EXPECT_EQ(tiles::zoomFor(360, 320), 0);
  // A close view of one place on a phone.
  EXPECT_EQ(tiles::zoomFor(0.005, 320), 16);
  // The formula gives about 38.7 here, so the upper clamp decides.
  EXPECT_EQ(tiles::zoomFor(1e-9, 320), tiles::kMaxZoom);
  EXPECT_EQ(tiles::zoomFor(0, 320), 0);
  EXPECT_EQ(tiles::zoomFor(0.01, 0), 0);
}

class MapViewTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<Window>();
    auto screen = std::make_shared<ViewController>();
    window_->setRootViewController(screen);
    window_->makeKeyAndVisible();
    map_ = std::make_shared<MapView>(Rect(0, 0, 320, 320));
    screen->view()->addSubview(map_);
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<MapView> map_;
};

// The union of the tiles' rectangles covers the whole map.
void expectCovered(const std::vector<MapView::PlacedTile>& placed, Size size) {
  // Nine sample points stand for the whole area, the outer ones half a point inside the edges so
  // that a point exactly on a border does not matter.
  for (double y : {0.5, size.height / 2, size.height - 0.5})
    for (double x : {0.5, size.width / 2, size.width - 0.5}) {
      bool covered = false;
      for (const auto& t : placed) covered = covered || t.rect.contains({x, y});
      EXPECT_TRUE(covered) << x << "," << y;
    }
}

TEST_F(MapViewTilesTest, TilesCoverTheRegionAtItsZoom) {
  map_->setRegion({{50.3655, -4.1425}, {0.005, 0.005}});
  // The map widens the span first: 0.005 / cos(50.3655) is about 0.00784 degrees, and log2(360 /
  // 0.00784 * 1.25) is about 15.8, which rounds to 16.
  EXPECT_EQ(map_->tileZoom(), 16);
  auto placed = map_->visibleTiles();
  ASSERT_FALSE(placed.empty());
  expectCovered(placed, {320, 320});
  bool holdsCentre = false;
  for (const auto& t : placed) {
    EXPECT_EQ(t.key.z, 16);
    EXPECT_FALSE(t.image) << "nothing has loaded without a source";
    // The key the HarbourTown row expects for this coordinate, so tileFor and visibleTiles have to
    // agree.
    if (t.key == TileKey{16, 32013, 22122}) {
      holdsCentre = true;
      EXPECT_TRUE(t.rect.contains(map_->convertCoordinate({50.3655, -4.1425})));
    }
  }
  EXPECT_TRUE(holdsCentre);
}

// At zoom 8 the region spans columns 255 and 256; the second wraps to key 0 but keeps its
// unwrapped place to the right of the first.
TEST_F(MapViewTilesTest, ARegionOnTheDateLineTakesTilesFromBothEnds) {
  map_->setRegion({{-17.0, 180.0}, {2.0, 2.0}});
  int z = map_->tileZoom();
  int last = tiles::tileCount(z) - 1;
  auto placed = map_->visibleTiles();
  expectCovered(placed, {320, 320});
  bool west = false, east = false;
  for (const auto& t : placed) {
    EXPECT_GE(t.key.x, 0);
    EXPECT_LE(t.key.x, last);
    if (t.key.x == last) {
      west = true;
      EXPECT_LT(t.rect.minX(), 160);
    }
    if (t.key.x == 0) {
      east = true;
      EXPECT_NEAR(t.rect.minX(), 160, 1e-6) << "the date line runs down the middle";
    }
  }
  EXPECT_TRUE(west && east);
}

TEST_F(MapViewTilesTest, NoAreaOrNoSpanHasNoTiles) {
  // regionThatFits hands a zero span back unchanged, so visibleTiles has to turn it away before
  // anything divides by it.
  map_->setRegion({{10, 10}, {0, 0}});
  EXPECT_TRUE(map_->visibleTiles().empty());
  // A new map's region is the whole world, so only the empty frame can leave this one without
  // tiles.
  auto hidden = std::make_shared<MapView>(Rect(0, 0, 0, 0));
  EXPECT_TRUE(hidden->visibleTiles().empty());
}

}  // namespace
}  // namespace platform
