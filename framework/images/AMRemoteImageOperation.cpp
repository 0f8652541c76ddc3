#include "framework/images/AMRemoteImageOperation.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"

namespace zv {
namespace {

// A picture larger than this (decoded from the transfer) loads as none.
constexpr std::uint64_t kMaxImageBytes = 10ull * 1024 * 1024;

bool isWebUrl(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https");
}

std::optional<platform::Data> read(const std::string& url) {
  if (!isWebUrl(url)) return std::nullopt;
  platform::UrlRequest request;
  request.url = url;
  request.maxBodyBytes = kMaxImageBytes;
  auto reply = platform::UrlConnection::sendSynchronousRequest(request, request.timeout);
  if (reply.error || !reply.response || !platform::isSuccessStatus(reply.response->statusCode)) return std::nullopt;
  if (reply.data.empty()) return std::nullopt;
  return std::move(reply.data);
}

}  // namespace

AMRemoteImageOperation::~AMRemoteImageOperation() {
  // A worker may drop the last reference; a cell must still die on the main thread.
  if (cell && !platform::RunLoop::main().isCurrentThread())
    platform::RunLoop::main().post([c = std::move(cell)] {});
}

AMRemoteImageResult AMRemoteImageOperation::makeResult(std::optional<platform::Data> data, const std::string& url,
                                                       std::shared_ptr<platform::TableViewCell> cell,
                                                       std::optional<platform::IndexPath> indexPath) {
  AMRemoteImageResult r;
  if (!data) return r;
  r.data = std::move(data);
  r.url = url;
  if (!cell) return r;
  r.cell = std::move(cell);
  r.indexPath = indexPath;
  return r;
}

void AMRemoteImageOperation::main() {
  auto data = read(imageURL);
  if (isCancelled()) {
    platform::logInfo("Trapped cancelled operation");
    return;
  }
  auto self = std::static_pointer_cast<AMRemoteImageOperation>(shared_from_this());
  platform::RunLoop::main().post([self, data = std::move(data)]() mutable {
    self->deliver(makeResult(std::move(data), self->imageURL, self->cell, self->indexPath));
    self->cell.reset();
  });
}

void AMRemoteImageOperation::deliver(const AMRemoteImageResult& result) {
  if (isCancelled()) {
    platform::logInfo("Trapped cancelled operation");
    return;
  }
  std::shared_ptr<void> target;
  {
    std::lock_guard lock(mutex_);
    target = target_.lock();
  }
  if (!target) {
    platform::logInfo("Trapped deallocated target");
    return;
  }
  action_(target.get(), result);
}

void AMRemoteImageOperation::cancelDownloading() {
  {
    std::lock_guard lock(mutex_);
    target_.reset();
  }
  cancel();
}

}  // namespace zv
