// The shop rows' pictures (product list, cart rows): loaded once per
// address, shared by every row showing it, shrunk to the row's box when
// larger, kept in memory while the owning screen's cache lives. The owner
// hears when a picture arrives (or fails) and reloads its rows.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/UrlConnection.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace zv {

class ImageCache;

class ImageCacheDelegate {
 public:
  virtual ~ImageCacheDelegate() = default;
  // icon is nullptr after a failure.
  virtual void iconDownloadedForUrl(const std::string& url, const std::vector<platform::IndexPath>& indexPaths,
                                    const std::shared_ptr<platform::Image>& icon, ImageCache& downloader) = 0;
};

// One address's download.
class IconRecord : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<IconRecord> {
 public:
  static constexpr std::uint64_t kMaxIconBytes = 4ull * 1024 * 1024;
  // A picture trickled from a store's host ends (failed) after this.
  static constexpr platform::Duration kDeadline{60.0};
  ~IconRecord() override;

  void startDownloadWithUrl(const std::string& address, const std::weak_ptr<ImageCache>& parent, platform::Size size);
  void cancelDownload();
  bool isLoading() const { return imageConnection != nullptr; }
  // The download has ended, with or without a picture.
  bool finished = false;

  std::string url;  // the address made legal
  std::shared_ptr<platform::Image> icon;
  std::shared_ptr<platform::UrlConnection> imageConnection;
  platform::Data activeDownload;
  platform::Size size;
  std::vector<platform::IndexPath> indexPaths;
  // The owning screen is loading until the picture is handed over (or fails).
  platform::View::LoadingMark loading;

  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;

 private:
  void finishWith(std::shared_ptr<platform::Image> image);
  std::weak_ptr<ImageCache> parent_;
  int status_ = 0;
};

class ImageCache : public std::enable_shared_from_this<ImageCache> {
 public:
  // The box the shop's rows ask for.
  static constexpr platform::Size kRowImageSize{280, 80};

  explicit ImageCache(const std::weak_ptr<ImageCacheDelegate>& owner) : delegate(owner) {}
  ~ImageCache();

  std::shared_ptr<platform::Image> iconForUrl(const std::string& address) const;
  // The address's download ended without a picture: none will come.
  bool failedForUrl(const std::string& address) const;
  void startDownloadForUrl(const std::string& address, platform::Size size, platform::IndexPath indexPath);
  // Stops every download and forgets the owner; finished pictures stay.
  void cancelDownload();
  void downloadFinishedWithIconRecord(IconRecord& record);

  std::map<std::string, std::shared_ptr<IconRecord>> imageDownloadsInProgress;
  std::weak_ptr<ImageCacheDelegate> delegate;
};

}  // namespace zv
