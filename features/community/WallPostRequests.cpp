/*
 * Builds the addresses for reading the wall, reading the replies to a post and sending a post.
 * Each one joins a ContentRequest address to a query made by wallQuery, which keeps the fields in
 * the order given. A position travels as ready-made text, and a parent post is named only when its
 * id is not zero.
 */
#include "features/community/WallPostRequests.h"

#include <cstdio>

#include "framework/content/ContentRequest.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

namespace {

using WallFields = std::vector<std::pair<std::string, std::string>>;

// name=value pairs in the order given, values percent-encoded.
std::string wallQuery(const WallFields& fields) {
  std::string query;
  for (const auto& [name, value] : fields) {
    if (!query.empty()) query += "&";
    // Only the value is encoded, so names must be plain already. An empty value still leaves its
    // name, as in "latitude=".
    query += name + "=" + platform::percentEncodeQueryComponent(value);
  }
  return query;
}

std::string wallAppCode() { return platform::UserDefaults::standard().stringForKey("appCode"); }

}  // namespace

// "%f" writes six decimals, so 50.3652 becomes "50.365200".
WallPosition WallPosition::of(double latitude, double longitude) {
  char lat[64], lon[64];
  std::snprintf(lat, sizeof lat, "%f", latitude);
  std::snprintf(lon, sizeof lon, "%f", longitude);
  return {lat, lon};
}

std::string WallPostRequests::recentsURL(int tabId, int offset) {
  return ContentRequest::address("comment_list") + "?" +
         wallQuery({{"app_code", wallAppCode()},
                    {"tab_id", std::to_string(tabId)},
                    {"device", ContentRequest::device()},
                    {"count", std::to_string(kPageSize)},
                    {"offset", std::to_string(offset)}});
}

// Without a position both coordinates are still sent, but empty.
std::string WallPostRequests::nearByURL(int tabId, const std::optional<WallPosition>& position, int offset) {
  return ContentRequest::address("comment_list") + "?" +
         wallQuery({{"app_code", wallAppCode()},
                    {"tab_id", std::to_string(tabId)},
                    {"device", ContentRequest::device()},
                    {"latitude", position ? position->latitude : ""},
                    {"longitude", position ? position->longitude : ""},
                    {"count", std::to_string(kPageSize)},
                    {"offset", std::to_string(offset)}});
}

// A missing id and an id of 0 both mean that there is no parent.
std::optional<long long> WallPostRequests::parentIdOf(const platform::Value& post) {
  const platform::Value* id = platform::find(post, "id");
  if (!id) return std::nullopt;
  long long value = platform::intValue(*id);
  if (value == 0) return std::nullopt;
  return value;
}

// The query always ends in "&", and the parent's id follows it when the post has one. A post
// without a usable id gives the address with the bare "&" at its end.
std::string WallPostRequests::repliesURL(int tabId, const platform::Value& post) {
  std::string url = ContentRequest::address("comment_list") + "?" +
                    wallQuery({{"app_code", wallAppCode()},
                               {"tab_id", std::to_string(tabId)},
                               {"device", ContentRequest::device()}}) +
                    "&";
  if (auto parent = parentIdOf(post)) url += "parent_id=" + std::to_string(*parent);
  return url;
}

std::string WallPostRequests::postURL(int tabId, const CommunitySignIn& poster,
                                      const std::optional<WallPosition>& position, std::optional<long long> parentId) {
  // An absent position becomes two empty texts and an absent parent becomes 0, which the other
  // overload reads as no parent.
  return postURL(tabId, poster.userType(), poster.userId(), poster.m_strName, position ? position->latitude : "",
                 position ? position->longitude : "", parentId.value_or(0));
}

std::string WallPostRequests::postURL(int tabId, const std::string& userType, const std::string& userId,
                                      const std::string& name, const std::string& latitude,
                                      const std::string& longitude, long long parentId) {
  // The hash is made from the same userId and userType that are sent beside it, so these values
  // must not be changed between the two uses.
  std::string url = ContentRequest::address("comment_post") + "?" +
                    wallQuery({{"app_code", wallAppCode()},
                               {"tab_id", std::to_string(tabId)},
                               {"user_type", userType},
                               {"user_id", userId},
                               {"name", name},
                               {"latitude", latitude},
                               {"longitude", longitude},
                               {"hash", CommunitySignIn::commentDigest(userId, userType)}}) +
                    "&";
  if (parentId != 0) url += "parent_id=" + std::to_string(parentId);
  return url;
}

}  // namespace zv
