/*
 * Turns a keyword into a feed request, reads the reply away from the main thread and publishes
 * either articles or a failure. Control runs from the main loop to the HTTP callback, on to a
 * worker and back to the main loop. Each hop carries the generation number its search started
 * with, so finished and failed can drop the outcome of a search that a newer one has overtaken.
 * The hops hold the parser weakly, so a parser that is gone ends the chain without a notification.
 */
#include "features/news/GoogleFeedParser.h"

#include "features/news/NewsRecords.h"
#include "features/news/NewsSettings.h"
#include "features/news/SharedData.h"
#include "framework/content/HttpExchange.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertView.h"

namespace zv {

namespace {

// A queue's operations count as work under way, so a settled wait (the
// runner's) waits for the feed.
platform::OperationQueue& newsFeedReads() {
  // The static binds once, on first use, so later calls share the one queue.
  static auto& queue = platform::OperationQueue::lasting("News feed reads");
  return queue;
}

}  // namespace

// Runs of spaces add nothing: for "a  b" the loop takes "a" (0 to 1), finds an empty word at 2,
// then takes "b" (3 to 4), giving "a+b". A keyword of spaces only is not empty, so it goes to the
// search address with an empty q.
std::string GoogleFeedParser::feedAddress(const std::string& keyword) {
  const auto& settings = NewsSettings::shared();
  if (keyword.empty()) return settings.newsFeedFrontPageURL + "/?output=rss";
  std::string joined;
  std::size_t start = 0;
  while (start <= keyword.size()) {
    std::size_t end = keyword.find(' ', start);
    if (end == std::string::npos) end = keyword.size();
    if (end > start)
      joined += (joined.empty() ? "" : "+") + platform::percentEncodeQueryComponent(keyword.substr(start, end - start));
    start = end + 1;
  }
  return settings.newsFeedSearchURL + "/news/feeds?q=" + joined + "&output=rss&num=20";
}

void GoogleFeedParser::getGoogleNewsFeedWithKeyword(const std::string& keyword) {
  // The number goes up before the old exchange is cancelled, so anything that exchange still
  // reports carries an older number and is ignored.
  const unsigned generation = ++generation_;
  tempArray_.clear();
  if (exchange_) exchange_->cancel();
  exchange_.reset();
  platform::UrlRequest request;
  request.url = feedAddress(keyword);
  request.maxBodyBytes = kMaxFeedBytes;
  request.deadline = HttpExchange::kDefaultDeadline;
  if (!platform::Url::parse(request.url)) {
    // No feed address is set: fail as an unreachable feed would, later.
    std::weak_ptr<GoogleFeedParser> weak = weak_from_this();
    // Posted rather than called, so the caller never receives the failure notification from inside
    // its own call.
    platform::RunLoop::main().post([weak, generation] {
      if (auto self = weak.lock()) self->failed(generation, Failure::NotLoaded);
    });
    return;
  }
  std::weak_ptr<GoogleFeedParser> weak = weak_from_this();
  exchange_ = HttpExchange::start(std::move(request), [weak, generation](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    if (!result.succeeded()) {
      const bool tooLarge = result.error && result.error->domain == platform::kUrlErrorDomain &&
                            result.error->code == platform::kUrlErrorDataLengthExceedsMaximum;
      self->failed(generation, tooLarge ? Failure::TooLarge : Failure::NotLoaded);
      return;
    }
    // A feed of megabytes takes its time to read even within the markup's
    // bounds: it is read on a worker, and a newer search, or a parser gone,
    // drops what it found.
    if (generation != self->generation_) return;
    // The worker runs after this callback has returned, so it gets its own shared copy of the body
    // instead of a reference into result.
    auto body = std::make_shared<platform::Data>(result.body);
    newsFeedReads().addOperationWithBlock([weak, generation, body] {
      auto read = std::make_shared<Read>();
      read->items = NewsFeedReader::parse(*body, &read->complete);
      // Each summary is HTML read as well.
      if (read->items)
        for (const auto& item : *read->items) read->articles.push_back(GoogleNewsData::fetchNewsDataWithFeed(item));
      // The shared articles, generation_ and the notifications belong to the main thread, so the
      // worker only hands its Read back.
      platform::RunLoop::main().post([weak, generation, read] {
        auto self = weak.lock();
        if (!self) return;
        if (!read->items) {
          self->failed(generation, Failure::Unreadable);
          return;
        }
        // Taken before finished, because an observer of its notification may start another search
        // and move generation_ on. The complete flag can still be read afterwards: finished moves
        // only the items and articles out.
        const bool newest = generation == self->generation_;
        self->finished(generation, std::move(*read));
        if (newest && !read->complete) showParsingIncomplete();
      });
    });
  });
}

void GoogleFeedParser::finished(unsigned generation, Read&& read) {
  if (generation != generation_) return;  // a newer search owns the list
  exchange_.reset();
  tempArray_ = std::move(*read.items);
  // Replaced before the notification is posted, so observers already find the new list.
  SharedData::getInstance()->articles = std::move(read.articles);
  tempArray_.clear();
  platform::NotificationCenter::defaultCenter().post(kNotificationGoogleNewsGot);
}

void GoogleFeedParser::showParsingIncomplete() {
  std::make_shared<platform::AlertView>(
      "Parsing Incomplete", "There was an error during the parsing of this feed. Not all of the feed items could parsed.",
      nullptr, "Dismiss")
      ->show();
}

// SharedData is left alone here, which is how the earlier articles survive a failure.
void GoogleFeedParser::failed(unsigned generation, Failure failure) {
  if (generation != generation_) return;
  exchange_.reset();
  tempArray_.clear();
  // The news screen says the failure once, in its own words.
  switch (failure) {
    case Failure::TooLarge:
      // 4 * 1024 * 1024 bytes divided by 1024 * 1024 logs as "4 MB".
      platform::logWarning("News feed: larger than the " + std::to_string(kMaxFeedBytes / (1024 * 1024)) +
                           " MB the app reads");
      break;
    case Failure::NotLoaded:
      platform::logWarning("News feed: not loaded (timed out, unreachable or an error status)");
      break;
    case Failure::Unreadable:
      platform::logWarning("News feed: the reply could not be read");
      break;
  }
  platform::NotificationCenter::defaultCenter().post(kNotificationGoogleNewsFailed);
}

}  // namespace zv
