#include "framework/images/ImageDecoding.h"

#include "framework/content/AMCache.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/store/Bundle.h"

namespace zv {
namespace {

platform::OperationQueue& decodeQueue() {
  static auto* queue = [] {
    auto* q = new platform::OperationQueue();
    q->setMaxConcurrentOperationCount(2);
    return q;
  }();
  return *queue;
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
  if (auto bundle = platform::Bundle::mainBundle()) {
    std::string name = fileName, type;
    if (auto dot = fileName.rfind('.'); dot != std::string::npos) {
      name = fileName.substr(0, dot);
      type = fileName.substr(dot + 1);
    }
    path = bundle->pathForResource(name, type.empty() ? "png" : type);
  }
  run([path] { return path ? platform::Image::fromFile(*path) : nullptr; }, std::move(done));
}

void readCachedPicture(const std::string& address, std::function<void(CachedPicture)> done) {
  // The cache's folder is looked up here, on the main thread.
  decodeQueue().addOperationWithBlock([file = AMCache::getCacheFilePath(address), done = std::move(done)] {
    CachedPicture picture;
    picture.bytes = AMCache::loadDataFromCacheFile(file);
    if (picture.bytes) picture.image = platform::Image::fromData(*picture.bytes);
    platform::RunLoop::main().post([done, picture = std::move(picture)]() mutable { done(std::move(picture)); });
  });
}

void decodeCachedImage(const std::string& address, ImageDone done) {
  readCachedPicture(address, [done = std::move(done)](CachedPicture picture) { done(std::move(picture.image)); });
}

void waitForImageDecoding() { decodeQueue().waitUntilAllOperationsAreFinished(); }

}  // namespace zv
