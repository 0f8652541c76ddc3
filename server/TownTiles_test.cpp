/*
 * Checks tile paths and drawn tiles at two levels. The parser is tested directly with a table of
 * paths, while the drawing tests fetch tiles from a running ContentServer and decode the PNGs to
 * look at their colours. Colours are judged by ranges and differences between channels, which
 * leaves room for blended edges. The sampled tiles depend on where the fixture puts its water and
 * streets.
 */
#include "server/TownTiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/foundation/UrlConnection.h"
#include "server/ContentServer.h"

namespace zvserver {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits;
// rest is what follows the tile prefix.
struct PathCase {
  const char* name;
  const char* rest;
  bool valid;
};

class TilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(TilePathTest, OnlyTilesInRangeWithPlainNumbersAreNamed) {
  auto tile = TownTiles::parse(GetParam().rest);
  EXPECT_EQ(tile.has_value(), GetParam().valid) << GetParam().rest;
}

// The edges follow from 2^z tiles a side: 7 is the last at zoom 3 and 262143 the last at zoom 18.
// TooManyDigits has the value 1, which is in range, and fails only because eight digits are too
// many.
INSTANTIATE_TEST_SUITE_P(
    Paths, TilePathTest,
    ::testing::Values(PathCase{"World", "0/0/0.png", true}, PathCase{"Town", "16/32013/22122.png", true},
                      PathCase{"LastOfZoom", "3/7/7.png", true}, PathCase{"DeepestZoom", "18/262143/0.png", true},
                      PathCase{"ZoomTooDeep", "19/0/0.png", false}, PathCase{"XPastEdge", "3/8/0.png", false},
                      PathCase{"YPastEdge", "3/0/8.png", false}, PathCase{"Negative", "3/-1/0.png", false},
                      PathCase{"Signed", "3/+1/0.png", false}, PathCase{"NotANumber", "3/a/0.png", false},
                      PathCase{"Empty", "3//0.png", false}, PathCase{"TooManyDigits", "3/00000001/0.png", false},
                      PathCase{"OtherKind", "3/1/1.jpg", false}, PathCase{"NoKind", "3/1/1", false},
                      PathCase{"ExtraPart", "3/1/1/1.png", false}, PathCase{"Climbs", "../3/1/1.png", false},
                      PathCase{"Encoded", "3/%31/1.png", false}, PathCase{"Nothing", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Pixel {
  // Channels from 0 to 255, signed so that their differences can be negative.
  int r, g, b;
};

// A 256 x 256 PNG's pixels, decoded with Cairo; empty when it is none.
class Decoded {
 public:
  explicit Decoded(const std::string& png) {
    struct Reader {
      const std::string* bytes;
      std::size_t at = 0;
    } reader{&png};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          // Cairo needs exactly the length it asks for, so a short remainder is an error. The
          // subtraction cannot wrap, because at never passes the size.
          if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
          std::memcpy(data, r->bytes->data() + r->at, length);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    // On bad data Cairo still returns a surface, with an error status. The pixels then stay empty
    // and valid() is false.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == 256 &&
        cairo_image_surface_get_height(s) == 256) {
      cairo_surface_flush(s);
      for (int y = 0; y < 256; ++y) {
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                           y * cairo_image_surface_get_stride(s));
        pixels_.insert(pixels_.end(), row, row + 256);
      }
    }
    cairo_surface_destroy(s);
  }
  bool valid() const { return !pixels_.empty(); }
  // Call only when valid() is true and with both coordinates in 0 to 255; nothing is checked here.
  Pixel at(int x, int y) const {
    // Each pixel is one 32-bit number with red above green above blue: 0xfcd68a gives 252, 214,
    // 138, the main street colour.
    std::uint32_t p = pixels_[std::size_t(y) * 256 + std::size_t(x)];
    return Pixel{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
  }

 private:
  std::vector<std::uint32_t> pixels_;
};

class TownTileServerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a server.
  void SetUp() override { ASSERT_TRUE(server.start()) << server.startError(); }

  platform::UrlConnection::SyncResult get(const std::string& path) {
    platform::UrlRequest request;
    request.url = server.baseUrl() + path;
    return platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(20.0));
  }

  // A member of the fixture, so each test starts its own server.
  ContentServer server;
};

TEST_F(TownTileServerTest, DrawsTheSoundBlueAndTheStreetsOnLand) {
  // 16/32014/22126 lies wholly in the sound south of the town.
  auto sea = get("/tiles/16/32014/22126.png");
  ASSERT_TRUE(sea.response);
  EXPECT_EQ(sea.response->statusCode, 200);
  EXPECT_EQ(sea.response->header("Content-Type"), "image/png");
  Decoded seaTile(sea.data);
  ASSERT_TRUE(seaTile.valid()) << "a 256 x 256 PNG";
  // The water colour is about 170, 211, 223, so blue leads red by some 53; on land red leads blue
  // by about 9.
  EXPECT_GT(seaTile.at(128, 128).b, seaTile.at(128, 128).r + 30) << "water is blue";

  // The tile of the demo business holds High Street (a main street) on land.
  auto town = get("/tiles/16/32013/22122.png");
  ASSERT_TRUE(town.response);
  ASSERT_EQ(town.response->statusCode, 200);
  Decoded townTile(town.data);
  ASSERT_TRUE(townTile.valid());
  int land = 0, mainStreet = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      Pixel p = townTile.at(x, y);
      // White side streets meet these limits as well as bare land, so the count covers both.
      if (p.r > 230 && p.g > 225 && p.b > 220 && p.r - p.b < 15) ++land;
      // Low blue sets main streets apart: about 138, against 233 for land and 255 for side
      // streets.
      if (p.r > 240 && p.b < 160) ++mainStreet;
    }
  EXPECT_GT(land, 8000);
  EXPECT_GT(mainStreet, 200);
  EXPECT_NE(town.data, sea.data);

  // At the deepest zoom the sound is still water, however far its edges lie.
  Decoded deepSea(get("/tiles/18/128057/88529.png").data);
  ASSERT_TRUE(deepSea.valid());
  EXPECT_GT(deepSea.at(0, 0).b, deepSea.at(0, 0).r + 30);
  EXPECT_GT(deepSea.at(255, 255).b, deepSea.at(255, 255).r + 30);

  // Far from the town there is only land.
  auto elsewhere = get("/tiles/18/0/0.png");
  ASSERT_TRUE(elsewhere.response);
  EXPECT_EQ(elsewhere.response->statusCode, 200);
  Decoded plain(elsewhere.data);
  ASSERT_TRUE(plain.valid());
  // Water would differ by about 53 here.
  EXPECT_LT(std::abs(plain.at(10, 200).r - plain.at(10, 200).b), 15);
}

TEST_F(TownTileServerTest, AnswersPathsNamingNoTileWithNotFound) {
  // At zoom 2 the numbers stop at 3, so 4 is just past the edge in x and in y.
  for (const char* path : {"/tiles/19/0/0.png", "/tiles/2/4/0.png", "/tiles/2/0/4.png", "/tiles/2/x/0.png",
                           "/tiles/2/0/0.gif", "/tiles/", "/tiles/2/0/0.png/more"}) {
    auto reply = get(path);
    ASSERT_TRUE(reply.response) << path;
    EXPECT_EQ(reply.response->statusCode, 404) << path;
  }
}

TEST(TownTilesTest, AServerWithoutTheTownFixtureHasNoTiles) {
  TownTiles none("/nonexistent/town.json");
  // The path itself is valid, so the 404 can only come from the missing fixture.
  EXPECT_EQ(none.reply("1/0/0.png").status, 404);
}

}  // namespace
}  // namespace zvserver
