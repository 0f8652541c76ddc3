// Map tiles for the platform's map view from a tile address such as
// "https://tiles.example/{z}/{x}/{y}.png": each tile is read from the cache
// of downloaded pictures when it is there, else downloaded (two at a time,
// capped in size as pictures are), decoded and cached, all off the main
// thread. The app installs one from its settings as the maps' default source.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/OperationQueue.h"
#include "platform/services/location/MapTiles.h"

namespace zv {

class MapTileLoader : public platform::MapTileSource {
 public:
  // A tile larger than this (decoded from the transfer) loads as none.
  static constexpr std::uint64_t kMaxTileBytes = 2ull * 1024 * 1024;

  // Whether the address is http or https and names {z}, {x} and {y}.
  static bool isTileAddress(const std::string& address);
  // Null when it is not.
  static std::shared_ptr<MapTileLoader> create(const std::string& address);
  ~MapTileLoader() override;

  std::string tileURL(const platform::TileKey& tile) const;
  void loadTile(const platform::TileKey& tile, TileDone done) override;
  // Blocks until every load queued so far has ended (tests); the answers
  // still wait on the main loop.
  void waitUntilIdle();

 private:
  explicit MapTileLoader(std::string address);

  std::string address_;
  platform::OperationQueue queue_;
};

}  // namespace zv
