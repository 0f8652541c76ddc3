// The articles of the news tab: a keyword turned into a news feed address
// (NewsSettings), the feed fetched and read, each item an article. Each
// search collects into its own list, and only the newest search's end
// replaces the shared articles (then kNotificationGoogleNewsGot); its
// failure shows "Parsing Incomplete" (a feed past the size cap says so instead) and posts kNotificationGoogleNewsFailed,
// keeping the earlier articles. Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/news/NewsFeedReader.h"

namespace zv {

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
  void finished(unsigned generation, std::vector<FeedItem> items);
  // tooLarge: the feed passed kMaxFeedBytes, which the alert says.
  void failed(unsigned generation, bool tooLarge = false);

  unsigned generation_ = 0;
  std::vector<FeedItem> tempArray_;
  std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace zv
