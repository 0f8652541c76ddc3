/*
 * Builds the addresses and requests sent to the content server and takes its replies apart.
 * Arguments pass through standardArgs, then feedURL joins address and query into one string that
 * feedRequest wraps with its limits. On the way back parseReply yields a JSON value, answerRecord
 * points at the record inside it, and refusalWords turns an error value into text. The base
 * address is the one piece of state kept here; until it is set, addresses start at "/iphone/".
 */
#include "framework/content/ContentRequest.h"

#include <mutex>

#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

struct Base {
  std::mutex mutex;
  std::string address;
};
Base& base() {
  static Base b;
  return b;
}

std::string infoText(const char* key) {
  return platform::stringValue(platform::Bundle::mainBundle()->objectForInfoDictionaryKey(key));
}

}  // namespace

// Returns a copy made while the lock is held, so a later setBaseAddress cannot change the string
// under a caller.
std::string ContentRequest::baseAddress() {
  std::lock_guard lock(base().mutex);
  return base().address;
}

void ContentRequest::setBaseAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  std::lock_guard lock(base().mutex);
  base().address = std::move(address);
}

std::string ContentRequest::address(const std::string& name) { return baseAddress() + "/iphone/" + name + ".php"; }

ContentRequest::Args ContentRequest::standardArgs(long long tabId, unsigned which, Args extra) {
  // Starting from extra and then assigning makes a chosen standard argument win over an extra of
  // the same name. One left out of which keeps the extra's value.
  Args args = std::move(extra);
  if (which & kAppCodeArg) args["app_code"] = platform::UserDefaults::standard().stringForKey("appCode");
  if (which & kTabIdArg) args["tab_id"] = std::to_string(tabId);
  if (which & kDeviceArg) args["device"] = device();
  if (which & kVersionArg) args["version"] = kVersion;
  return args;
}

std::string ContentRequest::query(const Args& args) {
  std::string q;
  for (const auto& [name, value] : args) {
    q += q.empty() ? "?" : "&";
    q += platform::percentEncodeQueryComponent(name);
    q += '=';
    q += platform::percentEncodeQueryComponent(value);
  }
  return q;
}

std::string ContentRequest::feedURL(const std::string& name, const Args& args) { return address(name) + query(args); }

platform::UrlRequest ContentRequest::feedRequest(const std::string& url) {
  platform::UrlRequest request;
  request.url = url;
  request.maxBodyBytes = kMaxFeedBytes;
  request.deadline = kFeedDeadline;
  return request;
}

std::string ContentRequest::device() { return platform::Device::isPad() ? "ipad" : "iphone"; }

std::string ContentRequest::userAgent() {
  auto profile = platform::Device::profile();
  return infoText("CFBundleName") + "/" + infoText("CFBundleVersion") + " (" + profile.model + "; " +
         profile.systemName + "/" + profile.systemVersion + ")";
}

std::optional<platform::Value> ContentRequest::parseReply(const platform::Data& body) {
  return platform::parseJson(body);
}

platform::Error ContentRequest::statusError(int status) {
  // People read the message; the status is for the log.
  return {platform::kUrlErrorDomain, platform::kUrlErrorBadServerResponse, "The content could not be loaded.",
          "The server answered with status " + std::to_string(status) + "."};
}

// The result points into reply, so it is usable only while reply lives unchanged.
const platform::Value* ContentRequest::answerRecord(const platform::Value& reply) {
  if (reply.is_array()) return !reply.empty() && reply[0].is_object() ? &reply[0] : nullptr;
  return reply.is_object() && platform::find(reply, "error") ? &reply : nullptr;
}

// Calls itself on an object's message or a list's first string, so nested forms end in the same
// trimming.
std::string ContentRequest::refusalWords(const platform::Value& error) {
  if (error.is_object()) {
    const platform::Value* message = platform::find(error, "message");
    return message ? refusalWords(*message) : std::string();
  }
  if (error.is_array()) {
    for (const auto& item : error)
      if (item.is_string()) return refusalWords(item);
    return {};
  }
  // Numbers, booleans and null stop here with no words.
  if (!error.is_string()) return {};
  const std::string& text = error.get_ref<const std::string&>();
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  // For " Sold out\n" begin is 1 and end is 8, giving 8 characters.
  std::string words = text.substr(begin, end - begin + 1);
  // A code is for the service's own people, not for the buyer.
  const bool code = words.find_first_not_of("+-0123456789") == std::string::npos;
  // "-12" is dropped as a code; "3 left" is kept.
  return code ? std::string() : words;
}

}  // namespace zv
