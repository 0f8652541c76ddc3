/*
 * Reads and decodes pictures on a worker queue and hands each result to its callback on the main
 * loop, also when there is no picture. The helper run serves work that yields just an image;
 * readCached serves the cache's files and passes on the stored bytes as well, which the row
 * variant needs. File paths are worked out before the work is queued, so callers must be on the
 * main thread.
 */
#include "framework/images/ImageDecoding.h"

#include "framework/content/AMCache.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/store/Bundle.h"

namespace zv {
namespace {

platform::OperationQueue& decodeQueue() {
  static auto& queue = platform::OperationQueue::lasting("Picture decoding", 2);
  return queue;
}

void run(std::function<std::shared_ptr<platform::Image>()> work, ImageDone done) {
  decodeQueue().addOperationWithBlock([work = std::move(work), done = std::move(done)] {
    auto image = work();
    platform::RunLoop::main().post([done, image] { done(image); });
  });
}

}  // namespace

void decodeImageData(platform::Data bytes, ImageDone done) {
  run([bytes = std::move(bytes)] { return platform::Image::fromData(bytes); }, std::move(done));
}

void decodeBundleImage(std::string fileName, ImageDone done) {
  // The bundle is looked up here, on the main thread; only the file is read on the worker.
  std::optional<std::filesystem::path> path;
  // Without a bundle the path stays empty, and done still gets nullptr by way of the worker and
  // the main loop.
  if (auto bundle = platform::Bundle::mainBundle()) {
    std::string name = fileName, type;
    // Splits at the last dot: "Reset.png" gives "Reset" and "png", "a.b.png" gives "a.b" and
    // "png". A name without a dot is looked up as a png.
    if (auto dot = fileName.rfind('.'); dot != std::string::npos) {
      name = fileName.substr(0, dot);
      type = fileName.substr(dot + 1);
    }
    path = bundle->pathForResource(name, type.empty() ? "png" : type);
  }
  run([path] { return path ? platform::Image::fromFile(*path) : nullptr; }, std::move(done));
}

namespace {

// The cache's folder is looked up here, on the main thread; the file is read
// and decoded on the worker.
void readCached(const std::string& address,
                std::function<void(std::optional<platform::Data>, std::shared_ptr<platform::Image>)> done) {
  decodeQueue().addOperationWithBlock([file = AMCache::getCacheFilePath(address), done = std::move(done)] {
    auto bytes = AMCache::loadDataFromCacheFile(file);
    auto image = bytes ? platform::Image::fromDataDecodedWhenNeeded(*bytes) : nullptr;
    platform::RunLoop::main().post(
        [done, bytes = std::move(bytes), image = std::move(image)]() mutable { done(std::move(bytes), std::move(image)); });
  });
}

}  // namespace

void decodeCachedImage(const std::string& address, ImageDone done) {
  readCached(address, [done = std::move(done)](std::optional<platform::Data>, std::shared_ptr<platform::Image> image) {
    done(std::move(image));
  });
}

void readCachedRowPicture(const std::string& address, std::weak_ptr<platform::TableViewCell> cell,
                          std::optional<platform::IndexPath> indexPath,
                          std::function<void(AMRemoteImageResult)> done) {
  // The row is loading until the result has been handed over.
  auto live = cell.lock();
  platform::View::LoadingMark loading = live ? live->markLoading() : nullptr;
  readCached(address, [address, cell = std::move(cell), indexPath, done = std::move(done), loading](
                          std::optional<platform::Data> bytes, std::shared_ptr<platform::Image> image) {
    AMRemoteImageResult result;
    // Bytes go along only with an image, so a stored file that doesn't decode gives the same
    // result as a missing one.
    if (image) {
      result.data = std::move(bytes);
      result.image = std::move(image);
    }
    result.url = address;
    // Locked only on delivery, so a cell released in the meantime comes out null.
    result.cell = cell.lock();
    result.indexPath = indexPath;
    result.fromCache = true;
    done(std::move(result));
  });
}

// Waits for the workers only; results are posted to the main loop, which must still run before the
// callbacks see them.
void waitForImageDecoding() { decodeQueue().waitUntilAllOperationsAreFinished(); }

}  // namespace zv
