#include "framework/content/FeedLoad.h"

#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/HttpExchange.h"
#include "platform/ui/WordMeasurer.h"

namespace zv {
namespace {

platform::Error noData() { return {platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse, "No data in feed"}; }

}  // namespace

FeedLoad::~FeedLoad() { cancel(); }

FeedResult FeedLoad::resultOfReply(int status, platform::Data body,
                                   std::optional<std::optional<platform::Value>> parsed) {
  FeedResult result;
  result.status = status;
  if (!platform::isSuccessStatus(status)) {
    result.failure = FeedResult::Failure::Status;
    result.error = ContentRequest::statusError(status);
  } else if (auto reply = parsed ? std::move(*parsed) : ContentRequest::parseReply(body)) {
    result.reply = std::move(reply);
  } else {
    result.failure = FeedResult::Failure::Unparsable;
    result.error = noData();
  }
  result.body = std::move(body);
  return result;
}

void FeedLoad::cancel() {
  if (exchange_) exchange_->cancel();
  exchange_.reset();
}

void FeedLoad::load(FeedRequest request, bool useCache, Completion completion) {
  if (useCache && fromCache(request, completion)) return;
  fromNetwork(std::move(request), std::move(completion));
}

bool FeedLoad::fromCache(const FeedRequest& request, const Completion& completion) {
  if (request.cacheExpiry == 0 || !AMCache::cachedDataExists(request.url, request.cacheExpiry)) return false;
  auto stored = AMCache::loadDataFromCache(request.url);
  if (!stored) return false;
  // What wrapping its titles will need and is slow to load starts loading
  // beside the parse.
  platform::prepareTextFor(*stored);
  auto reply = ContentRequest::parseReply(*stored);
  if (!reply) {
    AMCache::deleteFromCache(request.url);
    return false;
  }
  FeedResult result;
  result.reply = std::move(reply);
  result.body = std::move(*stored);
  result.status = 200;
  result.fromCache = true;
  if (completion) completion(std::move(result));
  return true;
}

void FeedLoad::fromNetwork(FeedRequest request, Completion completion) {
  cancel();
  // A feed's size cap and overall deadline: a hostile or stalled server fails the load.
  platform::UrlRequest http = ContentRequest::feedRequest(request.url);
  if (request.deadline) http.deadline = *request.deadline;
  http.parseJsonBody = parseOffMainThread;
  for (const auto& [name, value] : request.headers) http.setHeader(name, value);
  // The exchange is cancelled by this load's end, so `this` outlives every call.
  exchange_ = HttpExchange::start(std::move(http), [this, url = request.url, expiry = request.cacheExpiry,
                                                    completion = std::move(completion)](const HttpResult& http) {
    auto keep = std::move(exchange_);
    FeedResult result;
    if (http.error) {
      result.failure = FeedResult::Failure::Transport;
      result.error = http.error;
      result.status = http.status();
      result.body = http.body;
    } else {
      std::optional<std::optional<platform::Value>> parsed;
      if (http.json) parsed = std::move(*http.json);
      result = resultOfReply(http.status(), http.body, std::move(parsed));
      // An error page is no content, and storing it would serve it for the whole lifetime.
      if (result.ok() && expiry != 0) AMCache::writeDataToCacheUsingString(url, http.body);
    }
    if (completion) completion(std::move(result));
  });
}

}  // namespace zv
