// The album tabs' downloads, off the main thread: ZADownloadOperation fetches
// one ready address (30 s time-out; any status outside 2xx is a failure),
// FlickrJSONDownloader hands its owner the reply text and PicasaXMLDownloader
// the reply read into nested values. Owners run the fetch operations on a
// queue of their own, one at a time, and cancel it when they go; a cancelled
// operation never calls its delegate. Delegates are called on the
// operation's thread and move any interface change to the main thread.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

namespace zv {

inline const char* const kDownloadOperationErrorDomain = "NEOFileDownloadOperation";
inline constexpr int kDownloadRefusedStatus = 101;

class ZADownloadOperation;

class ZADownloadOperationDelegate {
 public:
  virtual ~ZADownloadOperationDelegate() = default;
  virtual void fileDownloadDidSucceed(ZADownloadOperation&) {}
  virtual void fileDownloadDidFail(ZADownloadOperation&, const platform::Error&) {}
};

class ZADownloadOperation : public platform::Operation {
 public:
  static constexpr double kTimeoutSeconds = 30.0;
  // A reply longer than this fails.
  static constexpr std::uint64_t kMaxBytes = 8ull * 1024 * 1024;

  // url: a ready http(s) address, its query values and path segments
  // already encoded by the caller.
  ZADownloadOperation(std::string url, std::weak_ptr<ZADownloadOperationDelegate> delegate);

  const std::string& URL() const { return url_; }
  const platform::Data& buffer() const { return buffer_; }
  bool downloadWasSuccessfull() const { return succeeded_; }
  std::optional<platform::Error> error() const { return error_; }

  void main() override;

 private:
  std::string url_;
  std::weak_ptr<ZADownloadOperationDelegate> delegate_;
  platform::Data buffer_;
  bool succeeded_ = false;
  std::optional<platform::Error> error_;
};

class FlickrJSONDownloaderDelegate {
 public:
  virtual ~FlickrJSONDownloaderDelegate() = default;
  // The reply text: empty after a failed download.
  virtual void downloadDidFinish(const std::string& text) = 0;
};

class PicasaXMLDownloaderDelegate {
 public:
  virtual ~PicasaXMLDownloaderDelegate() = default;
  // The reply read into values; nothing when it failed or is not XML.
  virtual void xmlDownloadDidFinish(const std::optional<platform::Value>& feed) = 0;
};

// Runs one download and waits for it; what a fetch operation reports.
class FetchOperation : public platform::Operation {
 public:
  FetchOperation(std::string requestType, std::string url)
      : flickrRequestType(std::move(requestType)), flickrMediaURL(std::move(url)) {}
  std::string flickrRequestType;
  std::string flickrMediaURL;

 protected:
  // The reply body of a successful download; empty otherwise.
  std::string fetch();
};

class FlickrJSONDownloader : public FetchOperation {
 public:
  FlickrJSONDownloader(std::string requestType, std::string url, std::weak_ptr<FlickrJSONDownloaderDelegate> delegate)
      : FetchOperation(std::move(requestType), std::move(url)), delegate_(std::move(delegate)) {}
  std::string jsonString;
  void main() override;

 private:
  std::weak_ptr<FlickrJSONDownloaderDelegate> delegate_;
};

class PicasaXMLDownloader : public FetchOperation {
 public:
  PicasaXMLDownloader(std::string requestType, std::string url, std::weak_ptr<PicasaXMLDownloaderDelegate> delegate)
      : FetchOperation(std::move(requestType), std::move(url)), delegate_(std::move(delegate)) {}
  void main() override;

 private:
  std::weak_ptr<PicasaXMLDownloaderDelegate> delegate_;
};

// A fetch whose outcome reaches `deliver` on the main thread. The operation
// owns its relay and `deliver` holds its receiver weakly, so a receiver's last
// reference is never dropped on the fetch's thread; a cancelled fetch
// delivers nothing.
std::shared_ptr<FlickrJSONDownloader> fetchTextOnMainThread(std::string url, std::function<void(const std::string&)> deliver);
// A fetch whose reply text `read` reads on the fetch's own thread, a large
// reply off the main thread; what it returns runs on the main thread. A
// cancelled fetch reads and delivers nothing.
std::shared_ptr<FlickrJSONDownloader> fetchTextReadOffMainThread(
    std::string url, std::function<std::function<void()>(const std::string&)> read);
std::shared_ptr<PicasaXMLDownloader> fetchFeedOnMainThread(
    std::string url, std::function<void(const std::optional<platform::Value>&)> deliver);

}  // namespace zv
