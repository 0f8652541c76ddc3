/*
 * Runs blocking HTTP downloads inside operations and passes the outcome on, either straight to a
 * delegate or through a relay that posts it to the main run loop. A fetch operation creates a
 * ZADownloadOperation without a delegate, calls its main directly and takes the body from it. The
 * factory functions at the end pair a fetch with its relay. Cancellation is looked at before and
 * after the blocking work, and a cancelled operation ends without a report.
 */
#include "features/media/DownloadOperations.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/web/XmlDictionary.h"

namespace zv {
namespace {

// Lets ZADownloadOperation turn away other schemes, such as file, before any request is made.
bool isFetchableAddress(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}


class MainThreadTextRelay : public FlickrJSONDownloaderDelegate {
 public:
  explicit MainThreadTextRelay(std::function<void(const std::string&)> deliver) : deliver_(std::move(deliver)) {}
  void downloadDidFinish(const std::string& text) override {
    // The task holds its own copies of the callback and the text, so it still works if the
    // operation and its relay are gone by the time the main thread runs it.
    platform::RunLoop::main().post([deliver = deliver_, text] { deliver(text); });
  }

 private:
  std::function<void(const std::string&)> deliver_;
};

class ReadingTextRelay : public FlickrJSONDownloaderDelegate {
 public:
  explicit ReadingTextRelay(std::function<std::function<void()>(const std::string&)> read) : read_(std::move(read)) {}
  // read_ runs here, on the fetch's thread, while the argument is being made; only the function it
  // returns is posted.
  void downloadDidFinish(const std::string& text) override { platform::RunLoop::main().post(read_(text)); }

 private:
  std::function<std::function<void()>(const std::string&)> read_;
};

class MainThreadFeedRelay : public PicasaXMLDownloaderDelegate {
 public:
  explicit MainThreadFeedRelay(std::function<void(const std::optional<platform::Value>&)> deliver)
      : deliver_(std::move(deliver)) {}
  void xmlDownloadDidFinish(const std::optional<platform::Value>& feed) override {
    // A failed or unreadable feed is posted too, as an empty optional, so the callback has to
    // handle that case.
    platform::RunLoop::main().post([deliver = deliver_, feed] { deliver(feed); });
  }

 private:
  std::function<void(const std::optional<platform::Value>&)> deliver_;
};

template <typename Fetch, typename Relay>
class RelayedFetchOperation : public Fetch {
 public:
  // The base is initialised before the member, so it takes its weak reference from relay before
  // the move empties it.
  RelayedFetchOperation(std::string url, std::shared_ptr<Relay> relay)
      : Fetch("", std::move(url), relay), relay_(std::move(relay)) {}

 private:
  // The base class holds its delegate weakly. Without this strong reference the relay would die as
  // the factory returns, and the fetch would have no one to report to.
  std::shared_ptr<Relay> relay_;
};

}  // namespace

std::shared_ptr<FlickrJSONDownloader> fetchTextOnMainThread(std::string url,
                                                            std::function<void(const std::string&)> deliver) {
  // The operation comes back unstarted; the caller puts it on a queue.
  return std::make_shared<RelayedFetchOperation<FlickrJSONDownloader, MainThreadTextRelay>>(
      std::move(url), std::make_shared<MainThreadTextRelay>(std::move(deliver)));
}

std::shared_ptr<FlickrJSONDownloader> fetchTextReadOffMainThread(
    std::string url, std::function<std::function<void()>(const std::string&)> read) {
  return std::make_shared<RelayedFetchOperation<FlickrJSONDownloader, ReadingTextRelay>>(
      std::move(url), std::make_shared<ReadingTextRelay>(std::move(read)));
}

std::shared_ptr<PicasaXMLDownloader> fetchFeedOnMainThread(
    std::string url, std::function<void(const std::optional<platform::Value>&)> deliver) {
  return std::make_shared<RelayedFetchOperation<PicasaXMLDownloader, MainThreadFeedRelay>>(
      std::move(url), std::make_shared<MainThreadFeedRelay>(std::move(deliver)));
}

ZADownloadOperation::ZADownloadOperation(std::string url, std::weak_ptr<ZADownloadOperationDelegate> delegate)
    : url_(std::move(url)), delegate_(std::move(delegate)) {}

void ZADownloadOperation::main() {
  if (isCancelled()) return;
  if (!isFetchableAddress(url_)) {
    error_ = platform::Error{platform::kUrlErrorDomain, platform::kUrlErrorBadURL, "not an http(s) address"};
  } else {
    platform::UrlRequest request;
    request.url = url_;
    request.timeout = platform::Duration(kTimeoutSeconds);
    request.maxBodyBytes = kMaxBytes;
    request.setHeader("Cache-Control", "no-cache");
    // The time-out bounds both the request and this wait, so the worker thread is not held without
    // limit.
    auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(kTimeoutSeconds));
    if (result.error) {
      error_ = result.error;
      // Whatever data came with the error is kept, so a filled buffer does not mean success;
      // readers go by downloadWasSuccessfull().
      buffer_ = std::move(result.data);
    } else if (!result.response || !platform::isSuccessStatus(result.response->statusCode)) {
      // With no response at all the message reports code 0.
      int status = result.response ? result.response->statusCode : 0;
      error_ = platform::Error{kDownloadOperationErrorDomain, kDownloadRefusedStatus,
                               "Failed to load. Response code: " + std::to_string(status)};
    } else {
      buffer_ = std::move(result.data);
      succeeded_ = true;
    }
  }
  // A cancel that arrived during the request leaves the result stored here but tells the delegate
  // nothing.
  if (isCancelled()) return;
  auto d = delegate_.lock();
  if (!d) return;
  // Each path that leaves succeeded_ false has set error_, which is what makes the dereference
  // below valid.
  if (succeeded_)
    d->fileDownloadDidSucceed(*this);
  else
    d->fileDownloadDidFail(*this, *error_);
}

// An empty result stands both for a failure and for a successful reply without a body. The inner
// download has a cancel flag of its own, so cancelling the fetch is noticed only after this
// returns.
std::string FetchOperation::fetch() {
  auto download = std::make_shared<ZADownloadOperation>(flickrMediaURL, std::weak_ptr<ZADownloadOperationDelegate>());
  // The fetch already runs on a worker of its owner's one-at-a-time queue,
  // so the download runs here rather than on a queue of its own.
  download->main();
  return download->downloadWasSuccessfull() ? download->buffer() : std::string();
}

void FlickrJSONDownloader::main() {
  if (isCancelled()) return;
  jsonString = fetch();
  if (isCancelled()) return;
  if (auto d = delegate_.lock()) d->downloadDidFinish(jsonString);
}

void PicasaXMLDownloader::main() {
  if (isCancelled()) return;
  std::string text = fetch();
  // Empty text skips the parser, so a failed download and a reply that is not XML reach the
  // delegate alike. The cancel check comes after parsing, the last slow step.
  auto feed = text.empty() ? std::nullopt : platform::dictionaryFromXml(text);
  if (isCancelled()) return;
  if (auto d = delegate_.lock()) d->xmlDownloadDidFinish(feed);
}

}  // namespace zv
