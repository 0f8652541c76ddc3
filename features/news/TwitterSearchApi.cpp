/*
 * Sends a keyword to the tweet search and turns the JSON reply into the shared tweet list, then
 * announces it. The base client is given the notification name for failures.
 */
#include "features/news/TwitterSearchApi.h"

#include "features/news/NewsRecords.h"
#include "features/news/NewsSettings.h"
#include "features/news/SharedData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace zv {

std::shared_ptr<TwitterSearchApi> TwitterSearchApi::create() {
  auto api = std::make_shared<TwitterSearchApi>();
  api->attach();
  return api;
}

TwitterSearchApi::TwitterSearchApi() : NewsSearchClient(kNotificationTweetsFailed) {}

// Splits at spaces and joins the pieces with "+", dropping the empty pieces that leading, trailing
// or doubled spaces leave: " red  car " becomes "red+car", and a blank keyword an empty string.
std::string TwitterSearchApi::joinedWords(const std::string& keyword) {
  std::string joined;
  std::size_t start = 0;
  while (start <= keyword.size()) {
    std::size_t end = keyword.find(' ', start);
    if (end == std::string::npos) end = keyword.size();
    if (end > start) joined += (joined.empty() ? "" : "+") + keyword.substr(start, end - start);
    start = end + 1;
  }
  return joined;
}

void TwitterSearchApi::searchWithKeyword(const std::string& keyword) {
  httpProcessor->sendRequestTo(NewsSettings::shared().twitterSearchURL + "/search.json", "GET",
                               Wrapper::Parameters{{"q", joinedWords(keyword)}}, std::string());
}

void TwitterSearchApi::parseAndProcessWithResponse(const std::string& text) {
  auto reply = platform::parseJson(text);
  const platform::Value* results = reply && reply->is_object() ? platform::find(*reply, "results") : nullptr;
  // Today's search answers its tweets as "statuses", each with its user.
  const platform::Value* statuses = reply && reply->is_object() ? platform::find(*reply, "statuses") : nullptr;
  // One of the two arrays is enough. Without either the shared list keeps its earlier tweets,
  // while an empty array is a good reply that clears the list and is still announced as got.
  if ((!results || !results->is_array()) && (!statuses || !statuses->is_array())) {
    unreadableReply();
    return;
  }
  auto& tweets = SharedData::getInstance()->tweets;
  tweets.clear();
  // "results" wins if both arrays came; the else branch can dereference statuses because the check
  // above left it as the only array.
  if (results && results->is_array())
    for (const auto& result : *results) tweets.push_back(Tweet::fetchTweet(result));
  else
    for (const auto& status : *statuses) tweets.push_back(Tweet::fetchStatus(status));
  // Posted after the list is filled, so observers read the new tweets.
  platform::NotificationCenter::defaultCenter().post(kNotificationTweetsGot);
}

}  // namespace zv
