// One row picture of the news tab: fetched on the main loop, made a 60 x 60
// icon (kept as it is when one side is already 60 points), and handed to the
// delegate with the row it belongs to. A failed fetch tells nobody; a
// cancelled one neither.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"

namespace zv {

class HttpExchange;
class IconDownloader;

class IconDownloaderDelegate {
 public:
  virtual ~IconDownloaderDelegate() = default;
  virtual void iconDownloaderDidLoadIndex(IconDownloader& downloader, platform::IndexPath indexPath) = 0;
};

class IconDownloader : public std::enable_shared_from_this<IconDownloader> {
 public:
  static constexpr double kIconSize = 60;
  static constexpr std::uint64_t kMaxIconBytes = 2ull * 1024 * 1024;

  ~IconDownloader();
  std::string iconUrl;
  platform::IndexPath indexPathInTableView{0, 0};
  std::weak_ptr<IconDownloaderDelegate> delegate;
  std::shared_ptr<platform::Image> iconImage;

  void startDownload();
  void cancelDownload();
  bool isDownloading() const { return imageConnection_ != nullptr; }
  // What the downloader makes of the bytes it got.
  static std::shared_ptr<platform::Image> iconFromBytes(const std::string& bytes);

 private:
  std::shared_ptr<HttpExchange> imageConnection_;
};

}  // namespace zv
