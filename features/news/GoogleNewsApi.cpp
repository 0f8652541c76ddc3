/*
 * Sends a keyword to the news search API and turns the JSON reply into the shared articles. The
 * base class is given the failure notification to use, and parseAndProcessWithResponse either
 * replaces the list and posts success or reports an unreadable reply.
 */
#include "features/news/GoogleNewsApi.h"

#include "features/news/NewsRecords.h"
#include "features/news/NewsSettings.h"
#include "features/news/SharedData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace zv {

std::shared_ptr<GoogleNewsApi> GoogleNewsApi::create() {
  // attach waits until make_shared has returned, when a shared_ptr already owns the object; the
  // constructor runs too early for that.
  auto api = std::make_shared<GoogleNewsApi>();
  api->attach();
  return api;
}

GoogleNewsApi::GoogleNewsApi() : NewsSearchClient(kNotificationGoogleNewsFailed) {}

void GoogleNewsApi::searchWithKeyword(const std::string& keyword) {
  httpProcessor->sendRequestTo(NewsSettings::shared().newsSearchApiURL + "/ajax/services/search/news", "GET",
                               Wrapper::Parameters{{"q", keyword}, {"v", "1.0"}}, std::string());
}

void GoogleNewsApi::parseAndProcessWithResponse(const std::string& text) {
  auto reply = platform::parseJson(text);
  const platform::Value* data = reply && reply->is_object() ? platform::find(*reply, "responseData") : nullptr;
  if (!data || !data->is_object()) {
    unreadableReply();
    return;
  }
  auto& articles = SharedData::getInstance()->articles;
  // Cleared only once responseData has proved to be an object, so an unreadable reply keeps the
  // earlier articles. A reply without a results array still counts as success and leaves the list
  // empty.
  articles.clear();
  if (const platform::Value* results = platform::find(*data, "results"); results && results->is_array())
    for (const auto& result : *results) articles.push_back(GoogleNewsData::fetchNewsData(result));
  platform::NotificationCenter::defaultCenter().post(kNotificationGoogleNewsGot);
}

}  // namespace zv
