#include "framework/location/MapTileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "framework/content/AMCache.h"
#include "framework/settings/BuildSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/Image.h"
#include "platform/ui/testing/LargePicture.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "server/ContentServer.h"

using platform::Coordinate;
using platform::Image;
using platform::MapView;
using platform::Rect;
using zv::MapTileLoader;

namespace {

using Pixel = Image::Pixel;
// The colours the stand-in server draws its town in.
const Pixel kWater{170, 211, 223, 255};
const Pixel kLand{242, 239, 233, 255};
const Pixel kMainStreet{252, 214, 138, 255};

// Points of the town: in the sound, on High Street, and on land between streets.
const Coordinate kInTheSound{50.3572, -4.1425};
const Coordinate kOnHighStreet{50.3657, -4.1425};
const Coordinate kBetweenStreets{50.3645, -4.1470};

bool nearColour(Pixel a, Pixel b) {
  return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 10 && std::abs(a.b - b.b) <= 10;
}

std::string describe(Pixel p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class Shop : public platform::MapAnnotation {
 public:
  explicit Shop(Coordinate c) : c_(c) {}
  Coordinate coordinate() const override { return c_; }
  std::string title() const override { return "Harbour Lights"; }
  std::string subtitle() const override { return "12 High Street"; }

 private:
  Coordinate c_;
};

class MapTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.startError();
    address = server.baseUrl() + "/tiles/{z}/{x}/{y}.png";
  }

  void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

  std::shared_ptr<MapView> showMap() {
    window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
    auto screen = std::make_shared<platform::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
    screen->view()->addSubview(map);
    // High Street sits far enough down that a callout above its pin leaves the pin clear.
    map->setRegion({{50.3629, -4.1425}, {0.012, 0.012}});
    return map;
  }

  static bool allTilesIn(const MapView& map) {
    auto tiles = map.visibleTiles();
    return !tiles.empty() && std::all_of(tiles.begin(), tiles.end(), [](const auto& t) { return t.image; });
  }

  static bool waitForTiles(const MapView& map) {
    return platform::RunLoop::main().runUntil([&] { return allTilesIn(map); }, platform::Duration(30.0));
  }

  std::size_t tileRequests() const {
    std::size_t count = 0;
    for (const auto& r : server.requests()) count += r.path.rfind("/tiles/", 0) == 0;
    return count;
  }

  static Pixel at(const Image& image, const MapView& map, Coordinate c) {
    platform::Point p = map.convertCoordinate(c);
    return image.pixelAt(int(p.x), int(p.y));
  }

  zvserver::ContentServer server;
  std::string address;
  std::shared_ptr<platform::Window> window;
};

TEST_F(MapTilesTest, TheMapDrawsTheServersTilesUnderItsPins) {
  // As the app has it: the tile address is a setting, and every map takes it.
  zv::BuildSettings settings = zv::BuildSettings::compiledDefaults();
  settings.mapTilesURL = address;
  settings.apply();
  auto map = showMap();
  auto before = platform::Renderer(1).render(*map);
  ASSERT_TRUE(before);
  EXPECT_FALSE(nearColour(at(*before, *map, kInTheSound), kWater)) << "nothing is drawn before a tile comes";

  ASSERT_TRUE(waitForTiles(*map));
  EXPECT_EQ(map->tileZoom(), 15);
  auto image = platform::Renderer(1).render(*map);
  ASSERT_TRUE(image);
  EXPECT_TRUE(nearColour(at(*image, *map, kInTheSound), kWater)) << describe(at(*image, *map, kInTheSound));
  EXPECT_TRUE(nearColour(at(*image, *map, kOnHighStreet), kMainStreet)) << describe(at(*image, *map, kOnHighStreet));
  EXPECT_TRUE(nearColour(at(*image, *map, kBetweenStreets), kLand)) << describe(at(*image, *map, kBetweenStreets));

  // A pin and its callout stand over the tiles.
  auto shop = std::make_shared<Shop>(kOnHighStreet);
  map->addAnnotation(shop);
  map->selectAnnotation(shop);
  auto pinned = platform::Renderer(1).render(*map);
  ASSERT_TRUE(pinned);
  // For a look at it: ZV_MAP_PNG=/tmp/map.png writes the window there.
  if (const char* out = std::getenv("ZV_MAP_PNG")) platform::Renderer(2).writePng(*window, out);
  platform::Point foot = map->convertCoordinate(kOnHighStreet);
  Pixel head = pinned->pixelAt(int(foot.x), int(foot.y) - 30);
  EXPECT_TRUE(head.r > 180 && head.g < 80) << describe(head);
  EXPECT_LT(pinned->pixelAt(int(foot.x), int(foot.y) - 87).r, 80) << "the callout";
  EXPECT_TRUE(nearColour(at(*pinned, *map, kInTheSound), kWater));
}

// A tile's pixels are many times its bytes: a map holds them only for the
// tiles it draws, and one panned back into view is decoded again from the
// bytes it kept, not asked for again.
TEST_F(MapTilesTest, TilesHoldPixelsOnlyWhileInViewAndDrawAgainFromTheirBytes) {
  auto map = showMap();
  map->setTileSource(MapTileLoader::create(address));
  ASSERT_TRUE(waitForTiles(*map));
  auto decoded = [](const MapView& m) {
    auto tiles = m.visibleTiles();
    return std::count_if(tiles.begin(), tiles.end(), [](const auto& t) { return t.image && t.image->holdsPixels(); });
  };
  EXPECT_EQ(decoded(*map), 0) << "nothing drawn yet";
  auto drawn = platform::Renderer(1).render(*map);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(decoded(*map), static_cast<long>(map->visibleTiles().size()));
  EXPECT_TRUE(nearColour(at(*drawn, *map, kInTheSound), kWater));

  platform::CoordinateRegion home = map->region();
  map->setRegion({{50.3629, -4.0425}, home.span});  // a few tiles east: none of the first in view
  ASSERT_TRUE(waitForTiles(*map));
  std::size_t asked = tileRequests();
  map->setRegion(home);
  EXPECT_EQ(decoded(*map), 0) << "the tiles out of view went back to their bytes";
  ASSERT_TRUE(allTilesIn(*map)) << "and were kept";
  auto again = platform::Renderer(1).render(*map);
  ASSERT_TRUE(again);
  EXPECT_EQ(tileRequests(), asked);
  for (auto c : {kInTheSound, kOnHighStreet, kBetweenStreets})
    EXPECT_EQ(at(*again, *map, c), at(*drawn, *map, c)) << "drawn as before";

  map->removeFromSuperview();
  map->layoutSubviews();
  EXPECT_EQ(decoded(*map), 0) << "a map out of sight holds no pixels";
}

TEST_F(MapTilesTest, TilesAreCachedLikePicturesAndComeBackWithoutTheServer) {
  auto loader = MapTileLoader::create(address);
  ASSERT_TRUE(loader);
  auto map = showMap();
  map->setTileSource(loader);
  ASSERT_TRUE(waitForTiles(*map));
  std::size_t fetched = tileRequests();
  EXPECT_EQ(fetched, map->visibleTiles().size()) << "each tile is fetched once";
  for (const auto& t : map->visibleTiles()) EXPECT_TRUE(zv::AMCache::cachedDataExists(loader->tileURL(t.key)));

  server.stop();
  auto again = std::make_shared<MapView>(Rect(0, 0, 320, 400));
  window->rootViewController()->view()->addSubview(again);
  again->setRegion(map->region());
  again->setTileSource(MapTileLoader::create(address));
  EXPECT_TRUE(waitForTiles(*again)) << "every tile from the cache";
}

// A tile server that sends tiles claiming thousands of pixels across (small
// downloads, each 16 MB decoded whole) costs the map no more than tiles of
// twice the usual size.
TEST_F(MapTilesTest, OversizedTilesAreDecodedDownToATilesWorth) {
  const platform::Data huge = zvtest::largeFlatPng(2000, 2000, 0xAA);
  server.setHandler("/tiles/", [huge](const zvserver::RecordedRequest&) {
    return std::optional<zvserver::Reply>(zvserver::Reply{200, "image/png", huge});
  });
  auto map = showMap();
  map->setTileSource(MapTileLoader::create(address));
  ASSERT_TRUE(waitForTiles(*map));
  for (const auto& t : map->visibleTiles())
    EXPECT_LE(static_cast<long long>(t.image->pixelWidth()) * t.image->pixelHeight(), 512 * 512);
  auto image = platform::Renderer(1).render(*map);
  ASSERT_TRUE(image);
  EXPECT_TRUE(nearColour(at(*image, *map, kBetweenStreets), Pixel{0xAA, 0xAA, 0xAA, 255}))
      << describe(at(*image, *map, kBetweenStreets));
}

TEST_F(MapTilesTest, ATileTheServerFailsLeavesTheGridThereAndTheRestLoads) {
  auto loader = MapTileLoader::create(address);
  auto map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
  // High Street sits far enough down that a callout above its pin leaves the pin clear.
    map->setRegion({{50.3629, -4.1425}, {0.012, 0.012}});
  auto failing = platform::tiles::tileFor(kInTheSound, map->tileZoom());
  server.setFault("/tiles/" + std::to_string(failing.z) + "/" + std::to_string(failing.x) + "/" +
                      std::to_string(failing.y) + ".png",
                  zvserver::Fault::httpStatus(500));
  map->setTileSource(loader);
  auto settled = [&] {
    loader->waitUntilIdle();
    platform::RunLoop::main().runUntilIdle();
  };
  settled();
  int loaded = 0;
  for (const auto& t : map->visibleTiles()) {
    if (t.key == failing) {
      EXPECT_FALSE(t.image);
    } else {
      loaded += t.image != nullptr;
    }
  }
  EXPECT_EQ(loaded + 1, int(map->visibleTiles().size()));
  EXPECT_FALSE(zv::AMCache::cachedDataExists(loader->tileURL(failing))) << "a failure is not cached";
  std::size_t asked = tileRequests();
  map->layoutSubviews();
  settled();
  EXPECT_EQ(tileRequests(), asked) << "a tile that failed is not asked for again and again";
  auto image = platform::Renderer(1).render(*map);
  ASSERT_TRUE(image);
  EXPECT_FALSE(nearColour(at(*image, *map, kInTheSound), kWater));
}

TEST_F(MapTilesTest, AMapThatGoesBeforeItsTilesComeIsLeftAlone) {
  auto loader = MapTileLoader::create(address);
  auto map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
  // High Street sits far enough down that a callout above its pin leaves the pin clear.
    map->setRegion({{50.3629, -4.1425}, {0.012, 0.012}});
  map->setTileSource(loader);
  std::weak_ptr<MapView> gone = map;
  map.reset();
  EXPECT_TRUE(gone.expired()) << "loads in flight do not keep the map";
  loader->waitUntilIdle();
  platform::RunLoop::main().runUntilIdle();
}

// Each of a business's map screens stays alive while the user is on other
// tabs; those out of sight give their tiles back once the maps together hold
// more than a couple of screens' worth, and a map shown again draws them
// from the cache.
TEST_F(MapTilesTest, MapsOnTabsOutOfSightLetTheirTilesGoAndDrawThemAgainFromTheCache) {
  zv::BuildSettings settings = zv::BuildSettings::compiledDefaults();
  settings.mapTilesURL = address;
  settings.apply();
  window = std::make_shared<platform::Window>(Rect(0, 0, 768, 1024));
  auto tabs = std::make_shared<platform::TabBarController>();
  std::vector<std::shared_ptr<platform::ViewController>> screens;
  std::vector<std::shared_ptr<MapView>> maps;
  for (int i = 0; i < 3; ++i) {
    auto screen = std::make_shared<platform::ViewController>();
    screen->setTitle("Map " + std::to_string(i + 1));
    auto map = std::make_shared<MapView>(Rect(0, 0, 768, 900));
    screen->view()->addSubview(map);
    map->setRegion({{50.3629 - 0.004 * i, -4.1425}, {0.03, 0.03}});
    screens.push_back(screen);
    maps.push_back(map);
  }
  tabs->setViewControllers(screens);
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  auto held = [](const MapView& map) {
    auto tiles = map.visibleTiles();
    return std::count_if(tiles.begin(), tiles.end(), [](const auto& t) { return t.image != nullptr; });
  };
  for (int i = 0; i < 3; ++i) {
    tabs->setSelectedIndex(i);
    window->layoutIfNeeded();
    ASSERT_TRUE(waitForTiles(*maps[i])) << "map " << i + 1;
  }
  ASSERT_GE(maps[0]->visibleTiles().size() * 3, 60u) << "the three maps together hold more than the maps keep";
  EXPECT_EQ(held(*maps[0]), 0) << "the first map, out of sight, let its tiles go";
  EXPECT_TRUE(allTilesIn(*maps[2])) << "the map in sight keeps its own";

  server.stop();
  tabs->setSelectedIndex(0);
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  ASSERT_TRUE(waitForTiles(*maps[0])) << "every tile back from the cache";
  auto image = platform::Renderer(1).render(*maps[0]);
  ASSERT_TRUE(image);
  EXPECT_TRUE(nearColour(at(*image, *maps[0], kInTheSound), kWater)) << describe(at(*image, *maps[0], kInTheSound));
}

// A map on a tab not chosen is neither laid out nor drawn while the user is
// elsewhere: drawing the window lets its tiles' pixels go all the same, and
// choosing its tab again draws the same map from the bytes it kept.
TEST_F(MapTilesTest, AMapOnATabNotChosenHoldsNoPixelsOnceTheWindowIsDrawn) {
  window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  auto tabs = std::make_shared<platform::TabBarController>();
  auto mapScreen = std::make_shared<platform::ViewController>();
  mapScreen->setTitle("Map");
  auto other = std::make_shared<platform::ViewController>();
  other->setTitle("Other");
  auto map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
  mapScreen->view()->addSubview(map);
  map->setRegion({{50.3629, -4.1425}, {0.012, 0.012}});
  map->setTileSource(MapTileLoader::create(address));
  tabs->setViewControllers({mapScreen, other});
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  ASSERT_TRUE(waitForTiles(*map));
  auto decoded = [&] {
    auto tiles = map->visibleTiles();
    return std::count_if(tiles.begin(), tiles.end(), [](const auto& t) { return t.image && t.image->holdsPixels(); });
  };
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  ASSERT_GT(decoded(), 0) << "the map in sight drew its tiles";
  auto before = platform::Renderer(1).render(*map);
  ASSERT_TRUE(before);

  tabs->setSelectedIndex(1);
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  EXPECT_EQ(decoded(), 0) << "the map left behind holds no pixels";
  ASSERT_TRUE(allTilesIn(*map)) << "but keeps its tiles' bytes";

  std::size_t asked = tileRequests();
  tabs->setSelectedIndex(0);
  ASSERT_TRUE(platform::Renderer(1).render(*window));
  auto after = platform::Renderer(1).render(*map);
  ASSERT_TRUE(after);
  EXPECT_EQ(tileRequests(), asked) << "nothing asked for again";
  for (auto c : {kInTheSound, kOnHighStreet, kBetweenStreets})
    EXPECT_EQ(at(*after, *map, c), at(*before, *map, c)) << "drawn as before";
}

TEST(MapTileLoader, TakesOnlyWebAddressesNamingTheTile) {
  EXPECT_TRUE(MapTileLoader::create("http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png"));
  EXPECT_TRUE(MapTileLoader::create("https://tiles.example/{z}/{x}/{y}@2x.png?style=town"));
  for (const char* address : {"", "file:///srv/{z}/{x}/{y}.png", "ftp://tiles.example/{z}/{x}/{y}.png",
                              "javascript:{z}{x}{y}", "http://tiles.example/{z}/{y}.png", "/tiles/{z}/{x}/{y}.png"})
    EXPECT_FALSE(MapTileLoader::create(address)) << address;
  auto loader = MapTileLoader::create("https://t.example/{z}/{x}/{y}.png?z={z}");
  EXPECT_EQ(loader->tileURL({16, 32013, 22122}), "https://t.example/16/32013/22122.png?z=16");
}

}  // namespace
