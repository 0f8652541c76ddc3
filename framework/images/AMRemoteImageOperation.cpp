#include "framework/images/AMRemoteImageOperation.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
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

struct Fetched {
  std::optional<platform::Data> data;
  std::shared_ptr<platform::Image> image;
  // The read ended because its operation was cancelled, not for want of a
  // picture: whoever shared it reads again.
  bool cancelled = false;
};

std::atomic<unsigned long long> readCount{0};

// Operations that want an address share one read: the first to run reads,
// every other made before that read ended waits for its bytes and picture.
// The result is kept until the last of them has taken it.
struct SharedReads {
  struct Slot {
    int interested = 0;
    std::shared_future<Fetched> result;
  };
  std::mutex mutex;
  std::map<std::string, Slot> byUrl;

  static SharedReads& instance() {
    static auto* reads = new SharedReads();  // workers may still finish at exit
    return *reads;
  }
  void want(const std::string& url) {
    std::lock_guard lock(mutex);
    ++byUrl[url].interested;
  }
  void done(const std::string& url) {
    std::lock_guard lock(mutex);
    auto it = byUrl.find(url);
    if (it != byUrl.end() && --it->second.interested <= 0) byUrl.erase(it);
  }
  Fetched fetch(const std::string& url) {
    for (;;) {
      std::promise<Fetched> promise;
      std::shared_future<Fetched> other;
      {
        std::lock_guard lock(mutex);
        auto& slot = byUrl[url];
        if (slot.interested <= 0) slot.interested = 1;  // not announced: counts from here
        if (slot.result.valid()) other = slot.result;
        else slot.result = promise.get_future().share();
      }
      if (other.valid()) {
        Fetched shared = other.get();
        const platform::Operation* self = platform::Operation::current();
        if (!shared.cancelled || (self && self->isCancelled())) return shared;
        continue;  // the reader was cancelled; this one still wants the picture
      }
      ++readCount;
      Fetched fetched;
      fetched.data = read(url);
      const platform::Operation* self = platform::Operation::current();
      fetched.cancelled = !fetched.data && self && self->isCancelled();
      // Checked here, decoded where it is drawn: a screen keeps its
      // pictures while the user is elsewhere, and the bytes are a small part
      // of the pixels.
      if (fetched.data) fetched.image = platform::Image::fromDataDecodedWhenNeeded(*fetched.data);
      if (fetched.cancelled) {
        std::lock_guard lock(mutex);
        if (auto it = byUrl.find(url); it != byUrl.end()) it->second.result = {};
      }
      promise.set_value(fetched);
      return fetched;
    }
  }
};

}  // namespace

unsigned long long AMRemoteImageOperation::readsStarted() { return readCount.load(); }

void AMRemoteImageOperation::wantRead() { SharedReads::instance().want(imageURL); }

AMRemoteImageOperation::~AMRemoteImageOperation() {
  if (!readDone_) SharedReads::instance().done(imageURL);
  // A worker may drop the last reference; a cell must still die on the main thread.
  if (cell && !platform::RunLoop::main().isCurrentThread())
    platform::RunLoop::main().post([c = std::move(cell)] {});
}

AMRemoteImageResult AMRemoteImageOperation::makeResult(std::optional<platform::Data> data, const std::string& url,
                                                       std::shared_ptr<platform::TableViewCell> cell,
                                                       std::optional<platform::IndexPath> indexPath,
                                                       std::shared_ptr<platform::Image> image) {
  AMRemoteImageResult r;
  if (!data) return r;
  r.data = std::move(data);
  r.image = std::move(image);
  r.url = url;
  if (!cell) return r;
  r.cell = std::move(cell);
  r.indexPath = indexPath;
  return r;
}

void AMRemoteImageOperation::main() {
  auto fetched = SharedReads::instance().fetch(imageURL);
  readDone_ = true;
  SharedReads::instance().done(imageURL);
  if (isCancelled()) {
    platform::logInfo("Trapped cancelled operation");
    return;
  }
  auto self = std::static_pointer_cast<AMRemoteImageOperation>(shared_from_this());
  platform::RunLoop::main().post([self, fetched = std::move(fetched)]() mutable {
    self->deliver(makeResult(std::move(fetched.data), self->imageURL, self->cell, self->indexPath,
                             std::move(fetched.image)));
    self->cell.reset();
    self->loading_.reset();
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
  loading_.reset();
  cancel();
}

}  // namespace zv
