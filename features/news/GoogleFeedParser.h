// The articles of the news tab: a keyword turned into a news feed address
// (NewsSettings), the feed fetched and read, each item an article. Each
// search collects into its own list, and only the newest search's end
// replaces the shared articles (then kNotificationGoogleNewsGot); a feed
// with a fault partway shows the items before it and "Parsing Incomplete".
// A failure keeps the earlier articles, posts kNotificationGoogleNewsFailed
// and says why: "Feed Not Loaded" (time-out, no connection, error status),
// "Feed Too Large" (past the size cap) or "Parsing Incomplete" (no feed
// could be read). Main thread only; the feed itself is read on a worker.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/news/NewsFeedReader.h"

namespace zv {

class GoogleNewsData;
class HttpExchange;

class GoogleFeedParser : public std::enable_shared_from_this<GoogleFeedParser> {
 public:
  // A feed is refused past this many bytes.
  static constexpr std::uint64_t kMaxFeedBytes = 4ull * 1024 * 1024;

  // The front page for an empty keyword, else the search with q = the
  // words, each percent-encoded, joined by "+".
  static std::string feedAddress(const std::string& keyword);
  void getGoogleNewsFeedWithKeyword(const std::string& keyword);
  // The items collected by the newest search while it runs.
  const std::vector<FeedItem>& tempArray() const { return tempArray_; }

 private:
  enum class Failure { NotLoaded, TooLarge, Unreadable };
  // What a worker read of a feed.
  struct Read {
    std::optional<std::vector<FeedItem>> items;
    bool complete = true;
    std::vector<std::shared_ptr<GoogleNewsData>> articles;
  };
  void finished(unsigned generation, Read&& read);
  void failed(unsigned generation, Failure failure);
  static void showParsingIncomplete();

  unsigned generation_ = 0;
  std::vector<FeedItem> tempArray_;
  std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace zv
