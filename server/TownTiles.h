// Map tiles of the demo businesses' town for the stand-in server:
// /tiles/<z>/<x>/<y>.png is a 256 x 256 PNG in the usual Web Mercator
// scheme, drawn with Cairo from tiles/town.json of the fixture root (a few
// water areas and streets of our own invention). Land everywhere else.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "server/Reply.h"

namespace zvserver {

class TownTiles {
 public:
  static constexpr const char* kPrefix = "/tiles/";
  static constexpr int kMaxZoom = 18;

  struct Tile {
    int z = 0;
    int x = 0;
    int y = 0;
  };
  // "<z>/<x>/<y>.png" with z in 0..kMaxZoom and x, y in 0..2^z-1, digits
  // only; nullopt for anything else.
  static std::optional<Tile> parse(const std::string& rest);

  explicit TownTiles(std::filesystem::path fixture);
  // The reply to a path under kPrefix: the tile, 404 for a path that names
  // none, 500 when the fixture cannot be read.
  Reply reply(const std::string& rest) const;

 private:
  std::filesystem::path fixture_;
};

}  // namespace zvserver
