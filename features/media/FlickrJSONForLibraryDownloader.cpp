/*
 * Turns an album's photo list, JSON or XML depending on its setname, into one common gallery list
 * and hands that to a delegate. downloadPhotoList queues a single fetch; its worker calls read,
 * and the result is posted to the main thread, where deliver reports either the list or a failure.
 * The worker uses only copied values and a weak pointer, so the downloader may go away while a
 * fetch runs.
 */
#include "features/media/FlickrJSONForLibraryDownloader.h"

#include "features/media/AlbumSettings.h"
#include "platform/foundation/Log.h"
#include "platform/services/web/XmlDictionary.h"

namespace zv {
namespace {

// The address base is built from farm, server, id and secret; "_s.jpg" then gives the small
// picture and ".jpg" the big one. The keys match those of photoRecordFromPicasa, so the gallery
// reads both kinds alike.
platform::Value photoRecordFromFlickr(const platform::Value& photo) {
  std::string base = AlbumSettings::shared().flickrPhotoBase(
      platform::stringValue(photo, "farm"), platform::stringValue(photo, "server"), platform::stringValue(photo, "id"),
      platform::stringValue(photo, "secret"));
  return platform::Value{{"info", platform::stringValue(photo, "title")},
                         {"url_small", base + "_s.jpg"},
                         {"id", platform::stringValue(photo, "id")},
                         {"url_big", base + ".jpg"},
                         {"width", "320"},
                         {"height", "480"}};
}

// The text of an element read from a feed: an element with attributes keeps it under "text".
std::string feedText(const platform::Value& element, const char* key) {
  // With an attribute, <title type="text">Gig</title> is an object and "Gig" comes from its text;
  // a plain <title>Gig</title> is already a string. A missing element gives an empty string.
  const platform::Value* v = platform::find(element, key);
  if (!v) return "";
  if (v->is_object()) return platform::stringValue(*v, "text");
  return platform::stringValue(*v);
}

platform::Value photoRecordFromPicasa(const platform::Value& entry) {
  const platform::Value* group = platform::find(entry, "media:group");
  std::string small, big;
  if (group && group->is_object()) {
    const platform::Value* thumbnails = platform::find(*group, "media:thumbnail");
    // A repeated element is read as an array and a single one as an object; the first is used in
    // both cases. If neither form fits, the address stays empty and the record is still made.
    if (thumbnails && thumbnails->is_array() && !thumbnails->empty()) thumbnails = &(*thumbnails)[0];
    if (thumbnails && thumbnails->is_object()) small = platform::stringValue(*thumbnails, "@url");
    const platform::Value* content = platform::find(*group, "media:content");
    if (content && content->is_array() && !content->empty()) content = &(*content)[0];
    if (content && content->is_object()) big = platform::stringValue(*content, "@url");
  }
  return platform::Value{{"info", feedText(entry, "title")},
                         {"url_small", small},
                         {"id", feedText(entry, "id")},
                         {"url_big", big},
                         {"width", "320"},
                         {"height", "480"}};
}

// The list at obj[outer][inner]: an array as it is, one object as a list of one.
std::vector<const platform::Value*> elementsAt(const platform::Value* document, const char* outer, const char* inner) {
  // The pointers lead into the document, which has to outlive the result. A missing or wrongly
  // typed level gives an empty list, and array elements that are not objects are skipped.
  std::vector<const platform::Value*> out;
  const platform::Value* at = document && document->is_object() ? platform::find(*document, outer) : nullptr;
  at = at && at->is_object() ? platform::find(*at, inner) : nullptr;
  if (!at) return out;
  if (at->is_array()) {
    for (const auto& element : *at)
      if (element.is_object()) out.push_back(&element);
  } else if (at->is_object()) {
    out.push_back(at);
  }
  return out;
}

}  // namespace

FlickrJSONForLibraryDownloader::FlickrJSONForLibraryDownloader(
    platform::Value album, std::weak_ptr<FlickrJSONForLibraryDownloaderDelegate> delegate)
    : dictionaryFORAPI(std::move(album)), delegate_(std::move(delegate)) {}

FlickrJSONForLibraryDownloader::~FlickrJSONForLibraryDownloader() {
  // Stops a fetch still queued or under way from reporting; the queue exists only after
  // downloadPhotoList was called.
  if (downloadQueue_) downloadQueue_->cancelAllOperations();
}

void FlickrJSONForLibraryDownloader::downloadPhotoList() {
  downloadQueue_ = std::make_unique<platform::OperationQueue>();
  downloadQueue_->setMaxConcurrentOperationCount(1);
  // Needs the downloader to be held by a shared_ptr; otherwise this pointer is empty and the
  // result is dropped.
  std::weak_ptr<FlickrJSONForLibraryDownloader> weak = weak_from_this();
  // Copied here so that the worker never reads dictionaryFORAPI, which the main thread may change.
  const std::string setname = platform::stringValue(dictionaryFORAPI, "setname");
  downloadQueue_->addOperation(fetchTextReadOffMainThread(
      platform::stringValue(dictionaryFORAPI, "list_url"), [weak, setname](const std::string& text) {
        // Copies of the returned function share this one reply, so the photo list is moved out on
        // the main thread and not copied.
        auto reply = std::make_shared<Read>(read(setname, text));
        return std::function<void()>([weak, reply] {
          if (auto self = weak.lock()) self->deliver(std::move(*reply));
        });
      }));
}

FlickrJSONForLibraryDownloader::Read FlickrJSONForLibraryDownloader::read(const std::string& setname,
                                                                           const std::string& text) {
  Read reply;
  reply.empty = text.empty();
  auto list = galleryListFromReply(setname, text);
  // For a known setname galleryListFromReply gives a list even when the reply is unreadable, so
  // the second test decides. A reply of {"stat":"fail"} yields a list without images, fails
  // replyHoldsAList, and so ends as a failure and not as an empty album.
  if (list && replyHoldsAList(setname, text)) reply.list = std::move(list);
  return reply;
}

// Does the reading and the delivery on the caller's thread, without the queue.
void FlickrJSONForLibraryDownloader::downloadDidFinish(const std::string& text) {
  deliver(read(platform::stringValue(dictionaryFORAPI, "setname"), text));
}

void FlickrJSONForLibraryDownloader::deliver(Read reply) {
  auto d = delegate_.lock();
  // Without a delegate nothing is logged either.
  if (!d) return;
  if (!reply.list) {
    // The empty flag only picks the wording: no reply at all, or a reply that holds no list.
    platform::logWarning("Album photo list (" + platform::stringValue(dictionaryFORAPI, "setname") +
                         ") not loaded: " + (reply.empty ? std::string("no reply") : "no list in the reply"));
    d->downloadDidFail();
    return;
  }
  d->downloadDidFinish(std::move(*reply.list));
}

bool FlickrJSONForLibraryDownloader::replyHoldsAList(const std::string& setname, const std::string& text) {
  if (setname == "photo_set" || setname == "gallery_set") {
    auto reply = platform::parseJson(text);
    if (!reply || !reply->is_object() || platform::stringValue(*reply, "stat") == "fail") return false;
    const platform::Value* outer = platform::find(*reply, setname == "photo_set" ? "photoset" : "photos");
    // The outer object is enough, so {"photoset":{}} counts as an album with no photos.
    return outer && outer->is_object();
  }
  if (setname == "picasa_gallery") {
    auto feed = platform::dictionaryFromXml(text);
    // A feed without entries still counts as a list.
    return feed && feed->is_object() && platform::find(*feed, "feed");
  }
  return false;
}

std::optional<platform::Value> FlickrJSONForLibraryDownloader::galleryListFromReply(const std::string& setname,
                                                                                  const std::string& text) {
  platform::Value images = platform::Value::array();
  if (setname == "photo_set" || setname == "gallery_set") {
    auto reply = platform::parseJson(text);
    const char* outer = setname == "photo_set" ? "photoset" : "photos";
    // Text that does not parse becomes a null document, which elementsAt turns into no photos.
    for (const auto* photo : elementsAt(reply ? &*reply : nullptr, outer, "photo"))
      images.push_back(photoRecordFromFlickr(*photo));
  } else if (setname == "picasa_gallery") {
    auto feed = platform::dictionaryFromXml(text);
    for (const auto* entry : elementsAt(feed ? &*feed : nullptr, "feed", "entry"))
      images.push_back(photoRecordFromPicasa(*entry));
  } else {
    // read then leaves its list unset, and deliver reports the unknown setname as a failure.
    return std::nullopt;
  }
  // The sizes are fixed strings, the same for each kind of album, and are not taken from the
  // reply.
  return platform::Value{{"images", std::move(images)}, {"width", "100"}, {"height", "100"}};
}

}  // namespace zv
