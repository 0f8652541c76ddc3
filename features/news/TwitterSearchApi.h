// The tweets of the news tab: a hashtag or words searched on the Twitter
// search service (NewsSettings::twitterSearchURL), each result a Tweet, the
// shared tweets replaced and kNotificationTweetsGot posted; a reply without
// results posts kNotificationTweetsFailed and keeps the earlier tweets.
#pragma once
#include <memory>
#include <string>

#include "features/news/NewsSearchClient.h"

namespace zv {

class TwitterSearchApi : public NewsSearchClient {
 public:
  static std::shared_ptr<TwitterSearchApi> create();
  TwitterSearchApi();

  // The words of the keyword (split at spaces, empty pieces dropped)
  // joined by "+".
  static std::string joinedWords(const std::string& keyword);
  void searchWithKeyword(const std::string& keyword);
  void parseAndProcessWithResponse(const std::string& text) override;
};

}  // namespace zv
