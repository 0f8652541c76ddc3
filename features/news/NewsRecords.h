// The news reader's records: an article (from the news feed, the search API
// or a stored favourite) and a tweet, on a common base that reads and
// deletes the favourites kept in the app's records store (entity
// NewsFavorites). Main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ValueFwd.h"

namespace platform {
class RecordStore;
}

namespace zv {

struct FeedItem;

class DBModel {
 public:
  virtual ~DBModel() = default;

  // The favourite's number in the store; 0 for a record that is not stored.
  int localid = 0;
  // 0 article, 1 tweet.
  int newstype = 0;

  // Every stored favourite, newest stored first; empty when there is no
  // store or the fetch fails.
  static std::vector<std::shared_ptr<DBModel>> getAllNewsData();
  // Removes the favourite with that number and saves; false when the save
  // failed (the favourite then stays).
  static bool deleteFrom(int localid);

 protected:
  // The application delegate's store; null without one.
  static std::shared_ptr<platform::RecordStore> favouritesStore();
  // Stores one favourite with the next free number; 0 when it could not be
  // saved (the insert is undone, so nothing half-stored is listed).
  static int insertFavourite(int type, const std::string& title, const std::string& text, const std::string& thumb,
                             const std::string& author, const std::string& link, const std::string& postdate);
};

class GoogleNewsData : public DBModel {
 public:
  std::string title;
  std::string summary;
  std::string content;
  // From a feed item "yyyy-MM-dd HH:mm:ss" in the device's time zone.
  std::string publishedDate;
  std::string publisher;
  std::string thumbnailUrl;
  std::string thumbnailPublisher;
  std::string url;

  static std::shared_ptr<GoogleNewsData> fetchNewsDataWithFeed(const FeedItem& item);
  static std::shared_ptr<GoogleNewsData> fetchNewsData(const platform::Value& result);
  // Stores the article as a new favourite; its number, or 0 when the store
  // could not save it.
  static int insertInto(const GoogleNewsData& article);
};

class Tweet : public DBModel {
 public:
  std::string userID;  // "@" and the author's handle
  std::string userName;
  std::string text;
  std::string postDate;  // as the service wrote it
  std::string photoUrl;

  static std::shared_ptr<Tweet> fetchTweet(const platform::Value& result);
  // One tweet of today's search answer ("statuses"), its user nested.
  static std::shared_ptr<Tweet> fetchStatus(const platform::Value& status);
  static int insertInto(const Tweet& tweet);
};

}  // namespace zv
