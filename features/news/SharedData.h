// The news reader's process-wide state: the lists the searches fill and the
// tab shows, the stored favourites, and the clients. Made on first use and
// kept to the end of the process, so a news tab built later starts with the
// lists the last one left. Main thread only.
#pragma once
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DBModel;
class GoogleFeedParser;
class GoogleNewsApi;
class GoogleNewsData;
class Tweet;
class TwitterAuthInfo;
class TwitterSearchApi;

inline constexpr const char* kNotificationGoogleNewsGot = "kNotificationGoogleNewsGot";
inline constexpr const char* kNotificationGoogleNewsFailed = "kNotificationGoogleNewsFailed";
inline constexpr const char* kNotificationTweetsGot = "kNotificationTweetsGot";
inline constexpr const char* kNotificationTweetsFailed = "kNotificationTweetsFailed";

class SharedData {
 public:
  static std::shared_ptr<SharedData> getInstance();
  // A fresh state at the next getInstance (tests).
  static void resetForTesting();

  std::vector<std::shared_ptr<GoogleNewsData>> articles;
  std::vector<std::shared_ptr<Tweet>> tweets;
  // Absent until first loaded; absent reads as empty.
  std::optional<std::vector<std::shared_ptr<DBModel>>> favorites;
  std::shared_ptr<GoogleNewsApi> apiRequester;
  std::shared_ptr<GoogleFeedParser> googleFeedParser;
  std::shared_ptr<TwitterSearchApi> tApiRequester;
  std::shared_ptr<TwitterAuthInfo> tAuthInfo;

  std::size_t favoritesCount() const { return favorites ? favorites->size() : 0; }

 private:
  void initSharedData();
};

}  // namespace zv
