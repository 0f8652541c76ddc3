/*
 * Builds article and tweet records from feed items and service replies, and keeps favourites of
 * both kinds as rows of one entity. Both insertInto functions map their fields onto the same
 * columns through insertFavourite, and getAllNewsData maps them back, choosing the class by
 * newstype; a change to one mapping needs the same change in the other. Writes take effect only
 * with the store's save, and a failed save is rolled back so that memory and file agree.
 */
#include "features/news/NewsRecords.h"

#include "features/news/NewsFeedReader.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/RecordStore.h"

namespace zv {

namespace {

constexpr const char* kFavouritesEntity = "NewsFavorites";

// A fetch newest stored first; favourites stored at the same instant come
// newest number first.
platform::FetchRequest favouritesNewestFirst() {
  return platform::FetchRequest(kFavouritesEntity).sortedBy("storedDate", false).sortedBy("localid", false);
}

// A missing key and a null both give an empty string, so a record can be built from a partial
// reply without checks at each field.
std::string textOf(const platform::Value& dict, const char* key) {
  const platform::Value* v = platform::find(dict, key);
  if (!v || v->is_null()) return {};
  return platform::stringValue(*v);
}

}  // namespace

// Looked up afresh on each call and not cached, so a database that was relaunched or a delegate
// that was taken away is noticed at once.
std::shared_ptr<platform::RecordStore> DBModel::favouritesStore() {
  auto shell = appDelegate();
  auto* database = shell ? shell->database() : nullptr;
  return database ? database->managedObjectContext() : nullptr;
}

std::vector<std::shared_ptr<DBModel>> DBModel::getAllNewsData() {
  std::vector<std::shared_ptr<DBModel>> out;
  auto store = favouritesStore();
  if (!store) return out;
  auto fetched = store->fetch(favouritesNewestFirst());
  if (fetched.error) return out;
  for (const auto& object : fetched.objects) {
    // The type decides which class is made, and callers can tell the two apart with a dynamic
    // cast. Columns are shared: newstitle holds an article's title but a tweet's userName, and
    // author holds the publisher or the userID.
    if (object->integerValue("newstype") != 0) {
      auto tweet = std::make_shared<Tweet>();
      tweet->localid = static_cast<int>(object->integerValue("localid"));
      tweet->newstype = static_cast<int>(object->integerValue("newstype"));
      tweet->userID = object->stringValue("author");
      tweet->userName = object->stringValue("newstitle");
      tweet->text = object->stringValue("newstext");
      tweet->postDate = object->stringValue("postdate");
      tweet->photoUrl = object->stringValue("newsthumbpath");
      out.push_back(tweet);
    } else {
      auto article = std::make_shared<GoogleNewsData>();
      article->localid = static_cast<int>(object->integerValue("localid"));
      article->newstype = 0;
      article->title = object->stringValue("newstitle");
      article->summary = object->stringValue("newstext");
      article->thumbnailUrl = object->stringValue("newsthumbpath");
      article->publisher = object->stringValue("author");
      article->url = object->stringValue("link");
      article->publishedDate = object->stringValue("postdate");
      out.push_back(article);
    }
  }
  return out;
}

// An unknown number is no failure: the fetch finds nothing, the save has nothing to do and the
// result is true. False means there was no store, or the fetch or the save failed.
bool DBModel::deleteFrom(int localid) {
  auto store = favouritesStore();
  if (!store) return false;
  auto fetched = store->fetch(platform::FetchRequest(kFavouritesEntity).where("localid", static_cast<long long>(localid)));
  if (fetched.error) return false;
  for (const auto& object : fetched.objects) store->deleteObject(object);
  if (auto error = store->save()) {
    // The deletions are still pending in the store; without this the favourite would be gone from
    // later lists and might be deleted by the next save.
    store->rollback();
    return false;
  }
  return true;
}

int DBModel::insertFavourite(int type, const std::string& title, const std::string& text, const std::string& thumb,
                             const std::string& author, const std::string& link, const std::string& postdate) {
  auto store = favouritesStore();
  if (!store) return 0;
  auto highest = store->fetch(platform::FetchRequest(kFavouritesEntity).sortedBy("localid", false));
  if (highest.error) return 0;
  // One above the highest number, so gaps lower down stay: with 1, 2 and 3 stored, deleting 1
  // makes the next one 4, while deleting 3 hands out 3 again. An empty store starts at 1, which
  // leaves 0 free to mean "not stored".
  int next = highest.objects.empty() ? 1 : static_cast<int>(highest.objects.front()->integerValue("localid")) + 1;
  auto object = store->insertNewObject(kFavouritesEntity);
  if (!object) return 0;
  object->setValue("localid", static_cast<long long>(next));
  object->setValue("newstype", static_cast<long long>(type));
  object->setValue("newstitle", title);
  object->setValue("newstext", text);
  object->setValue("newsthumbpath", thumb);
  object->setValue("author", author);
  object->setValue("link", link);
  object->setValue("postdate", postdate);
  // The time of storing, not the news item's own date; favouritesNewestFirst sorts by it.
  object->setValue("storedDate", platform::Date::now());
  if (auto error = store->save()) {
    // Listed now, it would vanish at the next start: undo and say so.
    store->rollback();
    platform::logError("A news favourite could not be stored: " + error->message);
    return 0;
  }
  return next;
}

// The record is not stored, so its localid stays 0. An item without a date leaves publishedDate
// empty.
std::shared_ptr<GoogleNewsData> GoogleNewsData::fetchNewsDataWithFeed(const FeedItem& item) {
  auto article = std::make_shared<GoogleNewsData>();
  article->title = item.title;
  auto parts = NewsFeedReader::summaryParts(item.summary);
  article->publisher = parts.publisher;
  article->summary = parts.summary;
  article->thumbnailUrl = parts.thumbnailUrl;
  article->url = item.link;
  if (item.date) {
    platform::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    article->publishedDate = formatter.stringFromDate(*item.date);
  }
  return article;
}

// The title is cut to the same limit as a feed's titles. An image that is not an object is passed
// over and leaves both thumbnail fields empty.
std::shared_ptr<GoogleNewsData> GoogleNewsData::fetchNewsData(const platform::Value& result) {
  auto article = std::make_shared<GoogleNewsData>();
  article->title = platform::utf8Prefix(textOf(result, "title"), NewsFeedReader::kMaxTitleBytes);
  article->content = textOf(result, "content");
  article->url = textOf(result, "url");
  article->publishedDate = textOf(result, "publishedDate");
  article->publisher = textOf(result, "publisher");
  if (const platform::Value* image = platform::find(result, "image"); image && image->is_object()) {
    article->thumbnailUrl = textOf(*image, "url");
    article->thumbnailPublisher = textOf(*image, "publisher");
  }
  return article;
}

int GoogleNewsData::insertInto(const GoogleNewsData& a) {
  return insertFavourite(0, a.title, a.summary, a.thumbnailUrl, a.publisher, a.url, a.publishedDate);
}

std::shared_ptr<Tweet> Tweet::fetchTweet(const platform::Value& result) {
  auto tweet = std::make_shared<Tweet>();
  tweet->userID = "@" + textOf(result, "from_user");
  tweet->userName = textOf(result, "from_user_name");
  tweet->text = textOf(result, "text");
  tweet->postDate = textOf(result, "created_at");
  tweet->photoUrl = textOf(result, "profile_image_url");
  return tweet;
}

std::shared_ptr<Tweet> Tweet::fetchStatus(const platform::Value& status) {
  auto tweet = std::make_shared<Tweet>();
  const platform::Value* user = platform::find(status, "user");
  // A missing user, or one that is not an object, is replaced by an empty object. The reads below
  // then give empty strings, and userID is just "@".
  const platform::Value& who = user && user->is_object() ? *user : platform::Value::object();
  tweet->userID = "@" + textOf(who, "screen_name");
  tweet->userName = textOf(who, "name");
  tweet->text = textOf(status, "full_text");
  // The longer form is preferred and "text" is the fallback for a status without it; the picture's
  // https address is treated the same way.
  if (tweet->text.empty()) tweet->text = textOf(status, "text");
  tweet->postDate = textOf(status, "created_at");
  tweet->photoUrl = textOf(who, "profile_image_url_https");
  if (tweet->photoUrl.empty()) tweet->photoUrl = textOf(who, "profile_image_url");
  return tweet;
}

int Tweet::insertInto(const Tweet& t) {
  // The literal 1, not the record's newstype, marks the row as a tweet for getAllNewsData. A tweet
  // has no link of its own, so that column is stored empty.
  return insertFavourite(1, t.userName, t.text, t.photoUrl, t.userID, "", t.postDate);
}

}  // namespace zv
