#include "framework/location/MapTileLoader.h"

#include "framework/content/AMCache.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/ui/Image.h"

namespace zv {
namespace {

constexpr const char* kPlaceholders[] = {"{z}", "{x}", "{y}"};

// A tile shows 256 points square; twice that across covers a sharp screen.
// A server's tile claiming more is decoded down to this.
constexpr long long kMaxTilePixels = 512 * 512;

std::string withTile(std::string address, const platform::TileKey& tile) {
  const int values[] = {tile.z, tile.x, tile.y};
  for (int i = 0; i < 3; ++i) {
    std::string placeholder = kPlaceholders[i], value = std::to_string(values[i]);
    for (auto at = address.find(placeholder); at != std::string::npos;
         at = address.find(placeholder, at + value.size()))
      address.replace(at, placeholder.size(), value);
  }
  return address;
}

// Kept as its bytes: a tile's pixels take forty to a hundred times its
// bytes, and only the tiles a map draws need them (the map lets them go
// again once they are out of view).
std::shared_ptr<platform::Image> tileFrom(const platform::Data& bytes) {
  return platform::Image::fromDataDecodedWhenNeeded(bytes, 1, kMaxTilePixels);
}

std::shared_ptr<platform::Image> downloadTile(const std::string& url) {
  platform::UrlRequest request;
  request.url = url;
  request.maxBodyBytes = MapTileLoader::kMaxTileBytes;
  request.timeout = platform::Duration(30.0);
  auto reply = platform::UrlConnection::sendSynchronousRequest(request, request.timeout);
  if (reply.error || !reply.response || !platform::isSuccessStatus(reply.response->statusCode)) return nullptr;
  auto image = tileFrom(reply.data);
  // Only pictures are kept: bytes that are none would be read back in vain.
  if (image) AMCache::writeDataToCache(url, reply.data);
  return image;
}

}  // namespace

bool MapTileLoader::isTileAddress(const std::string& address) {
  for (const char* placeholder : kPlaceholders)
    if (address.find(placeholder) == std::string::npos) return false;
  auto parsed = platform::Url::parse(withTile(address, {0, 0, 0}));
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

std::shared_ptr<MapTileLoader> MapTileLoader::create(const std::string& address) {
  if (!isTileAddress(address)) return nullptr;
  return std::shared_ptr<MapTileLoader>(new MapTileLoader(address));
}

MapTileLoader::MapTileLoader(std::string address) : address_(std::move(address)) {
  queue_.setMaxConcurrentOperationCount(2);
  queue_.setName("map tiles");
}

MapTileLoader::~MapTileLoader() = default;

std::string MapTileLoader::tileURL(const platform::TileKey& tile) const { return withTile(address_, tile); }

void MapTileLoader::loadTile(const platform::TileKey& tile, TileDone done) {
  queue_.addOperationWithBlock([url = tileURL(tile), done = std::move(done)] {
    std::shared_ptr<platform::Image> image;
    if (auto stored = AMCache::loadDataFromCache(url)) image = tileFrom(*stored);
    if (!image) image = downloadTile(url);
    // A cancelled download is no answer about the tile: nothing is reported.
    if (const auto* self = platform::Operation::current(); !image && self && self->isCancelled()) return;
    platform::RunLoop::main().post([done, image] { done(image); });
  });
}

void MapTileLoader::waitUntilIdle() { queue_.waitUntilAllOperationsAreFinished(); }

}  // namespace zv
