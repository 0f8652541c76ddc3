// The row-image half of AMMasterViewController: the screen's image memory,
// its download queue and the redraw of rows whose image has arrived.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "framework/content/AMCache.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/screens/AMMasterViewController.h"
#include "platform/foundation/Log.h"
#include "platform/services/store/Bundle.h"

namespace zv {

std::shared_ptr<platform::Image> AMMasterViewController::placeholderImage() {
  static std::mutex mutex;
  static std::filesystem::path loadedFrom;
  static std::shared_ptr<platform::Image> image;
  auto path = platform::Bundle::mainBundle()->pathForResource("placeholder", "png");
  if (!path) return nullptr;
  std::lock_guard lock(mutex);
  if (*path != loadedFrom) {
    image = platform::Image::fromFile(*path);
    loadedFrom = *path;
  }
  return image;
}

void AMMasterViewController::ensureImageQueue() {
  if (operationQueue) return;
  operationQueue = std::make_shared<platform::OperationQueue>();
  operationQueue->setMaxConcurrentOperationCount(kImageQueueWidth);
  operationQueue->setName(className() + " images");
}

std::shared_ptr<platform::Image> AMMasterViewController::cachedImageForURL(
    const std::string& url, const std::shared_ptr<platform::TableViewCell>& cell,
    std::optional<platform::IndexPath> indexPath) {
  if (url.empty()) return placeholderImage();
  if (auto it = cachedImages.find(url); it != cachedImages.end()) return it->second ? it->second : placeholderImage();
  cachedImages[url] = nullptr;  // asked for: no second read while this one is under way
  if (cacheExpiry != 0 && AMCache::cachedDataExists(url, cacheExpiry)) {
    if (auto image = ImageMemoryCache::imageForURL(url)) {
      cachedImages[url] = image;
      return image;
    }
    // The stored file is decoded on a worker; the row reloads when it arrives, as after a download.
    std::weak_ptr<AMMasterViewController> weak = sharedAs<AMMasterViewController>();
    readCachedRowPicture(url, cell, indexPath, [weak, url, indexPath](AMRemoteImageResult result) {
      auto self = weak.lock();
      if (!self) return;
      if (!result.image) self->downloadRowImage(url, result.cell, indexPath);
      else self->didFinishLoadingImageWithResult(result);
    });
    return placeholderImage();
  }
  downloadRowImage(url, cell, indexPath);
  return placeholderImage();
}

void AMMasterViewController::downloadRowImage(const std::string& url,
                                              const std::shared_ptr<platform::TableViewCell>& cell,
                                              std::optional<platform::IndexPath> indexPath) {
  ensureImageQueue();
  auto read = std::make_shared<AMRemoteImageOperation>(url, cell, indexPath, sharedAs<AMMasterViewController>(),
                                                       &AMMasterViewController::didFinishLoadingImageWithResult);
  std::erase_if(rowImageReads, [](const auto& r) { return r.expired(); });
  rowImageReads.push_back(read);
  operationQueue->addOperation(std::move(read));
}

void AMMasterViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  // A failed download keeps its marker: no new request while the screen shows.
  if (!result.data || !result.url) return;
  auto image = result.image;
  if (!image) return;
  cachedImages[*result.url] = image;
  ImageMemoryCache::setImage(*result.url, image);
  if (cacheExpiry != 0 && !result.fromCache) AMCache::writeDataToCache(*result.url, *result.data);
  if (!masterTableView) return;

  if (!result.cell) {
    platform::logInfo("Reloading whole table - pass a cell to cachedImageForURL to avoid this");
    masterTableView->reloadData();
    return;
  }
  auto table = masterTableView;
  if (searchResultsTableView && result.cell->superviewPointer() == searchResultsTableView.get())
    table = searchResultsTableView;
  if (!result.indexPath || (table->isDecelerating() && !reloadWhenDecelerating)) return;
  auto visible = table->indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), *result.indexPath) != visible.end())
    table->reloadRowsAtIndexPaths({*result.indexPath}, platform::TableViewRowAnimation::None);
}

void AMMasterViewController::reloadVisibleCells() {
  if (masterTableView)
    masterTableView->reloadRowsAtIndexPaths(masterTableView->indexPathsForVisibleRows(),
                                            platform::TableViewRowAnimation::None);
}

void AMMasterViewController::scrollViewDidEndDecelerating(platform::ScrollView&) {
  if (!reloadWhenDecelerating && !activeDownload) reloadVisibleCells();
}

void AMMasterViewController::cancelImageDownloads() {
  if (operationQueue) operationQueue->cancelAllOperations();
  // A read that ended before the cancel still has its picture on its way to
  // the main thread; it must not reach the screen either.
  for (const auto& r : rowImageReads)
    if (auto read = r.lock()) read->cancel();
  rowImageReads.clear();
  std::erase_if(cachedImages, [](const auto& entry) { return entry.second == nullptr; });
}

void AMMasterViewController::viewWillDisappear(bool animated) {
  note("Cancelling operation queue on " + className());
  cancelImageDownloads();
  ViewController::viewWillDisappear(animated);
}

void AMMasterViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  cachedImages.clear();
  // Decoded pictures are the bulk of what can go: the disk cache still has them.
  ImageMemoryCache::removeAll();
}

}  // namespace zv
