/*
 * Keeps the pictures in one process-wide list ordered by use, with a hash map from address to list
 * node, so lookup, reordering and removal need no search of the list. A lookup or a store puts its
 * entry at the front; trimming takes entries from the back until the summed cost fits the
 * capacity. The list, the map and the cost describe the same entries and must change together.
 */
#include "framework/images/ImageMemoryCache.h"

#include <algorithm>
#include <list>
#include <unordered_map>

#include "platform/foundation/MainThread.h"
#include "platform/ui/ImageView.h"

namespace zv {
namespace {

constexpr std::size_t kDefaultCapacity = 24u * 1024 * 1024;

struct Cache {
  using Entry = std::pair<std::string, std::shared_ptr<platform::Image>>;
  std::list<Entry> order;  // most recent first
  // List iterators outlive splices and the removal of other entries, so they can be kept here.
  std::unordered_map<std::string, std::list<Entry>::iterator> byUrl;
  std::size_t cost = 0;
  std::size_t capacity = kDefaultCapacity;

  // Four bytes a pixel: a 10 x 10 picture costs 400. A negative side counts as 0.
  static std::size_t costOf(const platform::Image& image) {
    return static_cast<std::size_t>(std::max(image.pixelWidth(), 0)) *
           static_cast<std::size_t>(std::max(image.pixelHeight(), 0)) * 4u;
  }
  void erase(std::list<Entry>::iterator it) {
    // The list node goes last, since the two steps before it still read its picture and address.
    cost -= costOf(*it->second);
    byUrl.erase(it->first);
    order.erase(it);
  }
  void trim() {
    while (cost > capacity && !order.empty()) erase(std::prev(order.end()));
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

// A picture no view shows any longer (the cache its only holder) goes back
// to its bytes: shown again, it is decoded again, not read again.
void letUnshownPixelsGo() {
  for (auto& [url, image] : cache().order)
    if (image.use_count() == 1 && image->holdsPixels())
      if (auto bytesOnly = image->withPixelsLetGo()) image = std::move(bytesOnly);
}

}  // namespace

std::shared_ptr<platform::Image> ImageMemoryCache::imageForURL(const std::string& url) {
  platform::requireMainThread("ImageMemoryCache", platform::SourceLocation::current());
  auto& c = cache();
  auto it = c.byUrl.find(url);
  if (it == c.byUrl.end()) return nullptr;
  // Splicing relinks the node without copying it, so the iterator in the map stays right.
  c.order.splice(c.order.begin(), c.order, it->second);
  return it->second->second;
}

void ImageMemoryCache::setImage(const std::string& url, std::shared_ptr<platform::Image> image) {
  platform::requireMainThread("ImageMemoryCache", platform::SourceLocation::current());
  if (url.empty() || !image) return;
  auto& c = cache();
  // A static initialiser runs once, so the hook is registered by the first store that gets here
  // and by no later one.
  static const bool holding = (platform::ImageView::alsoLetPixelsGo(letUnshownPixelsGo), true);
  (void)holding;
  // The old entry goes before the size check, so a replacement too big to keep still removes it.
  if (auto it = c.byUrl.find(url); it != c.byUrl.end()) c.erase(it->second);
  // A picture bigger than the whole cache would only push every other out.
  if (Cache::costOf(*image) > c.capacity) return;
  c.order.emplace_front(url, std::move(image));
  c.byUrl[url] = c.order.begin();
  c.cost += Cache::costOf(*c.order.front().second);
  c.trim();
}

void ImageMemoryCache::removeAll() {
  auto& c = cache();
  c.order.clear();
  c.byUrl.clear();
  c.cost = 0;
}

void ImageMemoryCache::setCapacity(std::size_t bytes) {
  cache().capacity = bytes;
  cache().trim();
}

std::size_t ImageMemoryCache::cost() { return cache().cost; }

}  // namespace zv
