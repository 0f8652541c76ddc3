// The wall of posts' requests to the content server: pages of posts
// (Recents, or Near By a position), one post's replies, and the address of
// a new post or reply, each with its fields in the server's order; and the
// paging rule. Stateless.
#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace zv {

class CommunitySignIn;

// A position as the requests carry it: each coordinate formatted "%f".
struct WallPosition {
  std::string latitude;
  std::string longitude;
  static WallPosition of(double latitude, double longitude);
};

class WallPostRequests {
 public:
  WallPostRequests() = delete;
  // A page holds this many posts.
  static constexpr int kPageSize = 20;
  // The first page is kept this long and may come from the cache.
  static constexpr unsigned kFirstPageCacheSeconds = 2592000;

  // comment_list.php?app_code&tab_id&device&count&offset.
  static std::string recentsURL(int tabId, int offset);
  // ...&device&latitude&longitude&count&offset; without a position both are empty.
  static std::string nearByURL(int tabId, const std::optional<WallPosition>& position, int offset);
  // ...&device&parent_id, or a trailing "&" when the post has no usable id.
  static std::string repliesURL(int tabId, const platform::Value& post);
  // comment_post.php?app_code&tab_id&user_type&user_id&name&latitude&longitude&hash&parent_id
  // (a trailing "&" for a post that answers none).
  static std::string postURL(int tabId, const CommunitySignIn& poster, const std::optional<WallPosition>& position,
                             std::optional<long long> parentId);
  // The same from the identity as the composer holds it (parentId 0: a new post).
  static std::string postURL(int tabId, const std::string& userType, const std::string& userId, const std::string& name,
                             const std::string& latitude, const std::string& longitude, long long parentId);
  // The post's id as a non-zero integer, or nothing: only a number goes
  // into parent_id, never the server's text as it came.
  static std::optional<long long> parentIdOf(const platform::Value& post);
  // Another page is asked for only while every page so far came back full.
  static bool wantsAnotherPage(std::size_t held) { return held > 0 && held % kPageSize == 0; }
};

}  // namespace zv
