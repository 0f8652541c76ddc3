/*
 * Fetches one picture over HTTP, turns the bytes into an icon and tells the delegate. One exchange
 * at most is held at a time: starting again cancels the previous one, and so does destruction.
 */
#include "features/news/IconDownloader.h"

#include "framework/content/HttpExchange.h"
#include "framework/helpers/Commons.h"
#include "platform/foundation/Url.h"
#include "platform/ui/BitmapContext.h"

namespace zv {

IconDownloader::~IconDownloader() { cancelDownload(); }

// One matching side is enough: 60 x 200 is returned unscaled, while 120 x 90 is scaled to 60 x 60.
// Bytes that are no image give an empty 60 x 60 picture rather than null.
std::shared_ptr<platform::Image> IconDownloader::iconFromBytes(const std::string& bytes) {
  auto picture = platform::Image::fromData(bytes);
  if (picture) {
    auto size = picture->size();
    if (size.width == kIconSize || size.height == kIconSize) return picture;
    return Commons::scaleImage(picture, platform::Size{kIconSize, kIconSize});
  }
  platform::BitmapContext empty(platform::Size{kIconSize, kIconSize}, 1);
  return empty.image();
}

void IconDownloader::startDownload() {
  cancelDownload();
  auto url = platform::Url::parse(iconUrl);
  if (!url || (url->scheme != "http" && url->scheme != "https")) return;
  platform::UrlRequest request;
  request.url = iconUrl;
  request.maxBodyBytes = kMaxIconBytes;
  std::weak_ptr<IconDownloader> weak = weak_from_this();
  imageConnection_ = HttpExchange::start(std::move(request), [weak](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // Dropped before the delegate is called, so isDownloading is already false there and the
    // delegate may start a new download.
    self->imageConnection_.reset();
    if (result.error) return;  // the row stays without a picture
    self->iconImage = iconFromBytes(result.body);
    if (auto d = self->delegate.lock()) d->iconDownloaderDidLoadIndex(*self, self->indexPathInTableView);
  });
}

void IconDownloader::cancelDownload() {
  if (imageConnection_) imageConnection_->cancel();
  imageConnection_.reset();
}

}  // namespace zv
