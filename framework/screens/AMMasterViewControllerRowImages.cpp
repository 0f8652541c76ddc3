// The row-image half of AMMasterViewController: the screen's image memory,
// its download queue and the redraw of rows whose image has arrived.
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "framework/content/AMCache.h"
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
  if (cacheExpiry != 0 && AMCache::cachedDataExists(url, cacheExpiry)) {
    auto image = ImageMemoryCache::imageForURL(url);
    if (!image) {
      auto bytes = AMCache::loadDataFromCache(url);
      image = bytes ? platform::Image::fromData(*bytes) : nullptr;
      if (image) ImageMemoryCache::setImage(url, image);
    }
    if (image) {
      cachedImages[url] = image;
      return image;
    }
  }
  ensureImageQueue();
  cachedImages[url] = nullptr;
  operationQueue->addOperation(std::make_shared<AMRemoteImageOperation>(
      url, cell, indexPath, sharedAs<AMMasterViewController>(), &AMMasterViewController::didFinishLoadingImageWithResult));
  return placeholderImage();
}

void AMMasterViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  // A failed download keeps its marker: no new request while the screen shows.
  if (!result.data || !result.url) return;
  auto image = result.image;
  if (!image) return;
  cachedImages[*result.url] = image;
  ImageMemoryCache::setImage(*result.url, image);
  if (cacheExpiry != 0) AMCache::writeDataToCache(*result.url, *result.data);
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
}

}  // namespace zv
