#include "features/media/DownloadOperations.h"

#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/web/XmlDictionary.h"

namespace zv {
namespace {

bool isFetchableAddress(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}


}  // namespace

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
    auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(kTimeoutSeconds));
    if (result.error) {
      error_ = result.error;
      buffer_ = std::move(result.data);
    } else if (!result.response || !platform::isSuccessStatus(result.response->statusCode)) {
      int status = result.response ? result.response->statusCode : 0;
      error_ = platform::Error{kDownloadOperationErrorDomain, kDownloadRefusedStatus,
                               "Failed to load. Response code: " + std::to_string(status)};
    } else {
      buffer_ = std::move(result.data);
      succeeded_ = true;
    }
  }
  if (isCancelled()) return;
  auto d = delegate_.lock();
  if (!d) return;
  if (succeeded_)
    d->fileDownloadDidSucceed(*this);
  else
    d->fileDownloadDidFail(*this, *error_);
}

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
  auto feed = text.empty() ? std::nullopt : platform::dictionaryFromXml(text);
  if (isCancelled()) return;
  if (auto d = delegate_.lock()) d->xmlDownloadDidFinish(feed);
}

}  // namespace zv
