// How every screen addresses the content server: the base address (one
// process-wide value the start-up and tests set), the /iphone/<name>.php
// feeds, the standard arguments, the stable query order and the User_Agent
// header the detail base sends. Class operations only.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"

namespace zv {

class ContentRequest {
 public:
  // Query arguments; a map, so they always go out sorted by name and a feed
  // keeps one URL (and one cache file).
  using Args = std::map<std::string, std::string>;

  static constexpr unsigned kDefaultCacheExpiry = 2592000;  // 30 days
  static constexpr const char* kUserAgentHeader = "User_Agent";
  static constexpr const char* kVersion = "4";
  // A feed or configuration reply larger than this (decoded) is a failed load.
  static constexpr std::uint64_t kMaxFeedBytes = 8ull * 1024 * 1024;
  // How long a screen waits on its feed, however slowly bytes trickle in.
  static constexpr platform::Duration kFeedDeadline{60.0};

  // "http://host:port" without a trailing "/"; empty until set.
  static std::string baseAddress();
  static void setBaseAddress(std::string base);

  // baseAddress() + "/iphone/" + name + ".php".
  static std::string address(const std::string& name);
  // The standard arguments: app_code (user defaults "appCode"), tab_id,
  // device and version; which names those a feed sends (all four unless
  // given), extra the feed's own. Every screen's request starts here.
  enum StandardArg : unsigned {
    kAppCodeArg = 1,
    kTabIdArg = 2,
    kDeviceArg = 4,
    kVersionArg = 8,
    kAllStandardArgs = kAppCodeArg | kTabIdArg | kDeviceArg | kVersionArg,
  };
  static Args standardArgs(long long tabId, unsigned which = kAllStandardArgs, Args extra = {});
  // "?name=value&..." in name order, both percent-encoded; "" for none.
  static std::string query(const Args& args);
  // address(name) + query(args): the full feed address of a list screen.
  static std::string feedURL(const std::string& name, const Args& args);
  // A GET of url with the feed's size cap and deadline.
  static platform::UrlRequest feedRequest(const std::string& url);

  // "ipad" on the tablet idiom, else "iphone".
  static std::string device();
  // "<bundle name>/<bundle version> (<model>; <system name>/<system version>)".
  static std::string userAgent();

  // A feed's image field holds base64 image bytes when longer than 100
  // characters, else a URL.
  static bool holdsInlineImage(const std::string& field) { return field.size() > 100; }

  // The reply body as JSON, or nullopt when it is not valid UTF-8 JSON.
  static std::optional<platform::Value> parseReply(const platform::Data& body);
  // The failure a non-2xx reply stands for.
  static platform::Error statusError(int status);

  // The record that carries a reply's result or its refusal: element 0 of
  // a list whose first element is a record, or the reply itself when it is
  // a record with an `error` (a service that refuses with an error object
  // instead of the list). nullptr for anything else.
  static const platform::Value* answerRecord(const platform::Value& reply);
  // The words a service gave with its refusal, as people should read them:
  // an error in words, or the `message` of an error object, or the first
  // text of an error list; empty when it gave a bare code ("3", 3, true)
  // or nothing that reads.
  static std::string refusalWords(const platform::Value& error);
};

}  // namespace zv
