/*
 * Loads each picture address once and keeps the outcome for the rows that show it. The cache owns
 * one IconRecord per address; the record gathers the bytes, decodes and shrinks them, and reports
 * through finishWith to the cache, which tells its delegate. A failure takes the same path with a
 * null icon and its record stays in the map, so the address is not asked for again. Records refer
 * back to the cache weakly, so the two don't keep each other alive.
 */
#include "features/shop/ImageCache.h"

#include <algorithm>

#include "framework/images/LoadingMark.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace zv {

// --- IconRecord

IconRecord::~IconRecord() {
  if (imageConnection) imageConnection->cancel();
}

// The record keeps the encoded address and the delegate is told that one, while the cache's map is
// keyed by the address as given.
void IconRecord::startDownloadWithUrl(const std::string& address, const std::weak_ptr<ImageCache>& parent,
                                      platform::Size boxSize) {
  parent_ = parent;
  url = platform::encodeIllegalCharacters(address);
  size = boxSize;
  activeDownload.clear();
  auto parsed = platform::Url::parse(url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    // No request can be made of it: it ends as a failure, so the row's
    // spinner stops rather than turning for ever.
    std::weak_ptr<IconRecord> weak = weak_from_this();
    imageConnection = nullptr;
    // Posted rather than called, so the owner never hears of the failure from inside its own
    // startDownloadForUrl.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->finishWith(nullptr);
    });
    return;
  }
  platform::UrlRequest request;
  request.url = url;
  request.maxBodyBytes = kMaxIconBytes;
  request.deadline = kDeadline;
  imageConnection = platform::UrlConnection::start(std::move(request), weak_from_this());
}

// The parent is dropped first, so a finishWith that still runs later reaches no one.
void IconRecord::cancelDownload() {
  parent_.reset();
  loading.reset();
  if (imageConnection) imageConnection->cancel();
  imageConnection.reset();
  activeDownload.clear();
}

void IconRecord::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  status_ = response.statusCode;
}

void IconRecord::didReceiveData(platform::UrlConnection&, const platform::Data& data) { activeDownload += data; }

void IconRecord::didFailWithError(platform::UrlConnection&, const platform::Error&) { finishWith(nullptr); }

// A status other than success, or bytes that don't decode, leave image null, which counts as a
// failure.
void IconRecord::didFinishLoading(platform::UrlConnection&) {
  std::shared_ptr<platform::Image> image;
  if (platform::isSuccessStatus(status_)) image = platform::Image::fromData(activeDownload);
  // A box with a zero side means no scaling. For a 280x80 box, 300x50 is too wide and becomes
  // 280x80, its height growing, while 200x60 stays as it is.
  if (image && size.width != 0 && size.height != 0) {
    auto own = image->size();
    // Larger than the box: drawn once into exactly the box, stretched.
    if (own.width > size.width || own.height > size.height) image = image->scaledTo(size, 1);
  }
  finishWith(std::move(image));
}

// The owner may drop the cache, and this record with it, while being told; self holds the record
// until the end. marked keeps the screen loading until the owner has the picture. The fields are
// set before the call, so iconForUrl and failedForUrl already answer rightly from within it.
void IconRecord::finishWith(std::shared_ptr<platform::Image> image) {
  auto self = shared_from_this();
  auto marked = std::move(loading);
  icon = std::move(image);
  finished = true;
  activeDownload.clear();
  imageConnection.reset();
  if (auto parent = parent_.lock()) parent->downloadFinishedWithIconRecord(*this);
}

// --- ImageCache

ImageCache::~ImageCache() { cancelDownload(); }

// Null may mean never asked, still loading or failed; failedForUrl tells the last apart.
std::shared_ptr<platform::Image> ImageCache::iconForUrl(const std::string& address) const {
  if (address.empty()) return nullptr;
  auto it = imageDownloadsInProgress.find(address);
  return it == imageDownloadsInProgress.end() ? nullptr : it->second->icon;
}

bool ImageCache::failedForUrl(const std::string& address) const {
  auto it = imageDownloadsInProgress.find(address);
  return it != imageDownloadsInProgress.end() && it->second->finished && !it->second->icon;
}

void ImageCache::startDownloadForUrl(const std::string& address, platform::Size size, platform::IndexPath indexPath) {
  if (address.empty()) return;
  auto it = imageDownloadsInProgress.find(address);
  if (it == imageDownloadsInProgress.end()) {
    auto record = std::make_shared<IconRecord>();
    record->indexPaths.push_back(indexPath);
    imageDownloadsInProgress[address] = record;
    if (auto owner = delegate.lock()) record->loading = markLoadingOf(owner.get());
    record->startDownloadWithUrl(address, weak_from_this(), size);
    return;
  }
  // A later row joins the existing record, and its size is ignored: the first request's box
  // decides. A row already listed is not added twice.
  auto& paths = it->second->indexPaths;
  if (std::find(paths.begin(), paths.end(), indexPath) == paths.end()) paths.push_back(indexPath);
}

void ImageCache::cancelDownload() {
  delegate.reset();
  for (auto& [address, record] : imageDownloadsInProgress) record->cancelDownload();
}

void ImageCache::downloadFinishedWithIconRecord(IconRecord& record) {
  if (auto owner = delegate.lock()) owner->iconDownloadedForUrl(record.url, record.indexPaths, record.icon, *this);
}

}  // namespace zv
