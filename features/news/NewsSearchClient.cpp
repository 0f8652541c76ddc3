#include "features/news/NewsSearchClient.h"

#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace zv {

// The screen that asked says a failure once, in its own words; the cause
// goes to the log only.

NewsSearchClient::NewsSearchClient(std::string failedNotification)
    : failedNotification_(std::move(failedNotification)) {}

void NewsSearchClient::attach() { httpProcessor->delegate = weak_from_this(); }

void NewsSearchClient::postFailed() const { platform::NotificationCenter::defaultCenter().post(failedNotification_); }

void NewsSearchClient::unreadableReply() const {
  platform::logWarning("News search: the service's answer could not be read (status " +
                       std::to_string(httpProcessor->statusCode) + ")");
  postFailed();
}

void NewsSearchClient::wrapperDidRetrieveData(Wrapper& wrapper, const platform::Data&) {
  // Any status but 200 is the service's failure, whatever its body holds:
  // results it carries are not shown as found (the status is logged below).
  if (wrapper.statusCode != 200) {
    postFailed();
    return;
  }
  auto text = wrapper.responseAsText();
  if (!text) {
    unreadableReply();
    return;
  }
  if (*text == "null") {
    platform::logWarning("News search: the service answered null");
    postFailed();
    return;
  }
  parseAndProcessWithResponse(*text);
}

void NewsSearchClient::wrapperDidFailWithError(Wrapper&, const platform::Error& error) {
  platform::logWarning("News search failed: " + error.domain + " " + std::to_string(error.code) + " " + error.message +
                       (error.detail.empty() ? "" : " (" + error.detail + ")"));
  postFailed();
}

void NewsSearchClient::wrapperDidReceiveStatusCode(Wrapper&, int status) {
  if (status == 200) return;
  platform::logWarning("News search: the service answered status " + std::to_string(status));
}

}  // namespace zv
