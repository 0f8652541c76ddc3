#include "features/news/NewsSearchClient.h"

#include <cstdio>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

namespace zv {

namespace {

void showNewsClientAlert(const std::string& title, const std::string& message) {
  std::make_shared<platform::AlertView>(title, message, nullptr, "OK")->show();
}

}  // namespace

NewsSearchClient::NewsSearchClient(std::string failedNotification)
    : failedNotification_(std::move(failedNotification)) {}

void NewsSearchClient::attach() { httpProcessor->delegate = weak_from_this(); }

void NewsSearchClient::postFailed() const { platform::NotificationCenter::defaultCenter().post(failedNotification_); }

void NewsSearchClient::unreadableReply() const {
  // An error status has had its own alert.
  if (httpProcessor->statusCode == 200)
    showNewsClientAlert("Unreadable Reply", "The search service's answer could not be read.");
  postFailed();
}

void NewsSearchClient::wrapperDidRetrieveData(Wrapper& wrapper, const platform::Data&) {
  auto text = wrapper.responseAsText();
  if (!text) {
    unreadableReply();
    return;
  }
  if (*text == "null") {
    showNewsClientAlert("No results", "Server is not responsing now.");
    postFailed();
    return;
  }
  parseAndProcessWithResponse(*text);
}

void NewsSearchClient::wrapperDidFailWithError(Wrapper&, const platform::Error& error) {
  char message[128];
  std::snprintf(message, sizeof message, "Error code: %d!. Please check your network connection.", error.code);
  showNewsClientAlert("Error!", message);
  postFailed();
}

void NewsSearchClient::wrapperDidReceiveStatusCode(Wrapper&, int status) {
  if (status == 200) return;
  showNewsClientAlert("Failed", "The process has failed due to network error. Please try again later");
}

}  // namespace zv
