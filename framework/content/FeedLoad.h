// The one way a screen (or the shell) fetches a JSON reply from the content
// server: a fresh stored copy from AMCache when the caller allows it, else
// the network through HttpExchange. A transport failure, a non-2xx status or
// a reply that is not JSON is a failure and is never stored; only a good
// reply is written to the cache, under the request URL, when the caller
// gave a lifetime. The caller gets exactly one result per load, on the main
// loop; nothing follows cancel() or the owner's end.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace zv {

class HttpExchange;

struct FeedResult {
  enum class Failure { None, Transport, Status, Unparsable };

  Failure failure = Failure::None;
  // Set with every failure: the transport's own error, the status error
  // (ContentRequest::statusError) or "No data in feed".
  std::optional<platform::Error> error;
  // The parsed reply; set exactly when failure is None.
  std::optional<platform::Value> reply;
  // The reply text as it came (also on a status or parse failure).
  platform::Data body;
  int status = 0;
  bool fromCache = false;

  bool ok() const { return failure == Failure::None; }
};

struct FeedRequest {
  std::string url;
  // Seconds a stored reply stays good; 0: the cache is neither read nor written.
  unsigned cacheExpiry = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // The whole exchange's limit, past which the load fails; unset: a feed's.
  std::optional<platform::Duration> deadline;
};

class FeedLoad {
 public:
  // The result is handed over: a reply of a thousand rows is not copied on its way.
  using Completion = std::function<void(FeedResult)>;

  FeedLoad() = default;
  FeedLoad(const FeedLoad&) = delete;
  FeedLoad& operator=(const FeedLoad&) = delete;
  ~FeedLoad();

  // fromCache when useCache, else (or on a miss) fromNetwork.
  void load(FeedRequest request, bool useCache, Completion completion);
  // Serves a fresh stored copy at once: the completion has run when this
  // answers true. A stored copy that no longer parses is dropped and counts
  // as a miss. Does not touch a network load under way.
  bool fromCache(const FeedRequest& request, const Completion& completion);
  // Starts a network load, replacing (and silencing) one under way; the
  // completion runs later on the main loop.
  void fromNetwork(FeedRequest request, Completion completion);
  void cancel();
  bool isLoading() const { return exchange_ != nullptr; }
  // Network replies are parsed on a worker before the completion runs, for
  // a main thread that is held up when they arrive (the tab list comes
  // while the strings bundle's download blocks it).
  bool parseOffMainThread = false;

  // What a reply the server gave amounts to: a status failure, an
  // unparsable one, or the parsed reply. parsed: the body already parsed.
  static FeedResult resultOfReply(int status, platform::Data body,
                                  std::optional<std::optional<platform::Value>> parsed = std::nullopt);

 private:
  std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace zv
