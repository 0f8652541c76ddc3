// One image download on an operation queue: reads the URL on a worker
// thread and hands the result to its target on the main thread. The queue
// owns the operation; the target is held weakly and checked on the main
// thread at delivery, so an owner that has gone or cancelled is never called.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/images/LoadingMark.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

// What a download brought, filled in the order data, url, cell, indexPath
// and stopping at the first missing one: no bytes gives an empty result, an
// operation without a cell gives data and url only.
struct AMRemoteImageResult {
  std::optional<platform::Data> data;
  // The bytes decoded on the worker; null when they make no picture.
  std::shared_ptr<platform::Image> image;
  std::optional<std::string> url;
  std::shared_ptr<platform::TableViewCell> cell;
  std::optional<platform::IndexPath> indexPath;
  // Read from the cache's own file: nothing to store again.
  bool fromCache = false;

  bool empty() const { return !data; }
};

class AMRemoteImageOperation : public platform::Operation {
 public:
  // Calls (target.*action)(result) on the main thread unless cancelled or
  // the target has gone by then.
  template <class T>
  AMRemoteImageOperation(std::string imageURL, std::shared_ptr<platform::TableViewCell> cell,
                         std::optional<platform::IndexPath> indexPath, const std::shared_ptr<T>& target,
                         void (T::*action)(const AMRemoteImageResult&))
      : imageURL(std::move(imageURL)), cell(std::move(cell)), indexPath(indexPath), target_(target) {
    action_ = [action](void* t, const AMRemoteImageResult& r) { (static_cast<T*>(t)->*action)(r); };
    // The row the picture is for, else whatever asked for it.
    loading_ = this->cell ? this->cell->markLoading() : markLoadingOf(target.get());
    wantRead();
  }
  ~AMRemoteImageOperation() override;

  // Runs on a worker: one blocking read of the URL (http and https only),
  // decoded there too. Operations made for an address before its read has
  // ended share that read's bytes and picture instead of reading again.
  void main() override;
  // Clears the target, then cancels: nothing reaches the owner afterwards.
  void cancelDownloading();

  // Applies the fill order above.
  static AMRemoteImageResult makeResult(std::optional<platform::Data> data, const std::string& url,
                                        std::shared_ptr<platform::TableViewCell> cell,
                                        std::optional<platform::IndexPath> indexPath,
                                        std::shared_ptr<platform::Image> image = nullptr);
  // Reads started, not shared with one under way (tests and benchmarks).
  static unsigned long long readsStarted();

  const std::string imageURL;
  // Views belong to the main thread, so the cell is handed back there.
  std::shared_ptr<platform::TableViewCell> cell;
  const std::optional<platform::IndexPath> indexPath;

 private:
  void deliver(const AMRemoteImageResult& result);
  void wantRead();

  std::atomic<bool> readDone_{false};
  std::mutex mutex_;
  std::weak_ptr<void> target_;
  std::function<void(void*, const AMRemoteImageResult&)> action_;
  // Held until the result has been handed over, or the download cancelled.
  platform::View::LoadingMark loading_;
};

}  // namespace zv
