/*
 * Runs a chain of requests in which the reply to one step supplies the arguments of the next. The
 * replies come back to one handler, downloadDidFinish, which reads requestType to know what it has
 * been given, so that field has to be set before a fetch starts. The settings step leaves the key,
 * the user and the display option in members; the look-up turns the user into a member id; the
 * list step turns the reply into row records for the base class to show. Because the state lives
 * in members and not in the requests, two steps must not overlap.
 */
#include "features/media/FlickrViewController.h"

#include "features/media/AlbumSettings.h"
#include "features/media/FlickrTableCell.h"
#include "platform/foundation/Log.h"

namespace zv {
namespace {

// "_content" of a titled field ({"_content": "..."}), or the text itself.
std::string flickrContent(const platform::Value& record, const char* key) {
  // A missing key gives empty text, so a record without a title or description still makes a row.
  const platform::Value* v = platform::find(record, key);
  if (!v) return "";
  if (v->is_object()) return platform::stringValue(*v, "_content");
  return platform::stringValue(*v);
}

// The photo service's refusal: {"stat": "fail", "code": ..., "message": ...}.
bool refused(const std::optional<platform::Value>& reply) {
  // A reply that could not be parsed does not count as a refusal; callers test for it separately.
  return reply && reply->is_object() && platform::stringValue(*reply, "stat") == "fail";
}

void logRefusal(const char* asked, const platform::Value& reply) {
  platform::logWarning(std::string("Photo service refused ") + asked + ": " + platform::stringValue(reply, "code") +
                       " " + platform::stringValue(reply, "message"));
}

}  // namespace

// The arguments are copied so the fixed entries can be added, and those replace any the caller
// gave under the same names. With nojsoncallback the service sends bare JSON; without it the JSON
// would come wrapped in a function call that a JSON parser can't read.
std::string FlickrViewController::restAddress(const std::string& method, const ContentRequest::Args& args) {
  ContentRequest::Args all = args;
  all["method"] = method;
  all["format"] = "json";
  all["nojsoncallback"] = "1";
  return AlbumSettings::shared().flickrRestURL + "/services/rest/" + ContentRequest::query(all);
}

// Makes the same record shape as albumFromGallery, so the rows need not know which kind of album
// they show. The key is written into list_url, so the album's photos are asked for with the key
// that found the member.
platform::Value FlickrViewController::albumFromPhotoset(const platform::Value& set, const std::string& apiKey) {
  std::string id = platform::stringValue(set, "id");
  const auto& settings = AlbumSettings::shared();
  return platform::Value{
      {"title", flickrContent(set, "title")},
      {"description", flickrContent(set, "description")},
      {"url", settings.flickrPhotoBase(platform::stringValue(set, "farm"), platform::stringValue(set, "server"),
                                       platform::stringValue(set, "primary"), platform::stringValue(set, "secret")) +
                  "_s.jpg"},
      {"count_photos", platform::stringValue(set, "photos")},
      {"id", id},
      {"setname", "photo_set"},
      {"list_url", restAddress("flickr.photosets.getPhotos", {{"api_key", apiKey}, {"photoset_id", id}})}};
}

// A gallery names its cover's fields differently from a photoset: iconfarm for farm, and
// primary_photo_id for primary. Those differences end here.
platform::Value FlickrViewController::albumFromGallery(const platform::Value& gallery, const std::string& apiKey) {
  std::string id = platform::stringValue(gallery, "id");
  const auto& settings = AlbumSettings::shared();
  return platform::Value{
      {"title", flickrContent(gallery, "title")},
      {"description", flickrContent(gallery, "description")},
      {"url", settings.flickrPhotoBase(platform::stringValue(gallery, "iconfarm"),
                                       platform::stringValue(gallery, "primary_photo_server"),
                                       platform::stringValue(gallery, "primary_photo_id"),
                                       platform::stringValue(gallery, "primary_photo_secret")) +
                  "_s.jpg"},
      {"count_photos", platform::stringValue(gallery, "count_photos")},
      {"id", id},
      {"setname", "gallery_set"},
      {"list_url", restAddress("flickr.galleries.getPhotos", {{"api_key", apiKey}, {"gallery_id", id}})}};
}

const char* FlickrViewController::cellInterfaceFile() const { return FlickrTableCell::kInterfaceFile; }

void FlickrViewController::startChain() {
  // The step is recorded before the request goes out, since the reply is interpreted by it.
  requestType = kSettings;
  fetchText(settingsAddress("flickr"), [](AlbumListViewController& screen, const std::string& text) {
    // The callback is typed for the base class; the cast relies on it being handed the screen that
    // made the request.
    static_cast<FlickrViewController&>(screen).downloadDidFinish(text);
  });
}

// Reads the key from workingAPIKey at the time of the call, so changing that member and calling
// again is all a retry takes.
void FlickrViewController::lookUpMember() {
  requestType = kMemberLookup;
  fetchText(restAddress("flickr.people.findByEmail", {{"api_key", workingAPIKey}, {"find_email", userName}}),
            [](AlbumListViewController& screen, const std::string& text) {
              static_cast<FlickrViewController&>(screen).downloadDidFinish(text);
            });
}

void FlickrViewController::downloadDidFinish(const std::string& text) {
  auto reply = platform::parseJson(text);
  const auto& settings = AlbumSettings::shared();
  switch (requestType) {
    case kSettings: {
      // Unread settings still go through both lookups, which find nobody;
      // the chain's end then says the content could not be loaded.
      settingsUnreadable_ = !reply;
      // The settings are the first element of an array. Any other shape falls back to the empty
      // object, and since options is a reference, that object has to be a named local that
      // outlives it.
      const platform::Value* first = reply && reply->is_array() && !reply->empty() ? &(*reply)[0] : nullptr;
      platform::Value none = platform::Value::object();
      const platform::Value& options = first && first->is_object() ? *first : none;
      const platform::Value* key = platform::find(options, "APIKEY");
      // An empty key selects the built-in one; an absent key is no usable key.
      if (key && key->is_string() && key->get<std::string>().empty())
        workingAPIKey = settings.flickrAPIKey;
      else
        workingAPIKey = key ? platform::stringValue(*key) : "";
      // Only the exact words photo_set and coverflow choose the alternatives; any other value, or
      // none, means galleries in a grid.
      displayOption = platform::stringValue(options, "display") == "photo_set" ? kPhotosets : kGalleries;
      galleryType = platform::stringValue(options, "gallery_type") == "coverflow" ? kCoverFlow : kGrid;
      userName = platform::stringValue(options, "userId");
      lookUpMember();
      return;
    }
    case kMemberLookup: {
      const platform::Value* user = reply ? platform::find(*reply, "user") : nullptr;
      std::string nsid = user && user->is_object() ? platform::stringValue(*user, "nsid") : "";
      // A non-empty nsid is the sole sign of success here: a refusal, an unparsed reply and an
      // unknown address all arrive as an empty one and try the second key.
      if (!nsid.empty()) {
        requestType = kAlbumList;
        std::string method = displayOption == kPhotosets ? "flickr.photosets.getList" : "flickr.galleries.getList";
        fetchText(restAddress(method, {{"api_key", workingAPIKey}, {"user_id", nsid}}),
                  [](AlbumListViewController& screen, const std::string& text) {
                    static_cast<FlickrViewController&>(screen).downloadDidFinish(text);
                  });
      } else if (workingAPIKey != settings.flickrSecondAPIKey) {
        // Storing the second key also ends the retries: when the next reply finds nobody, the
        // comparison above is false and the chain stops. If the settings had already supplied that
        // key, there is no second look-up.
        workingAPIKey = settings.flickrSecondAPIKey;
        lookUpMember();
      } else if (settingsUnreadable_ || !reply || refused(reply)) {
        // Reached with the second key in use. The parentheses of the case are wide on purpose of
        // the result: unreadable settings count as a failure even when the service itself answered
        // properly.
        if (refused(reply)) logRefusal("the member look-up", *reply);
        failChain();
      } else {
        // Nobody found with either key: the list stays empty, and says so by no longer turning.
        stopSpinner();
      }
      return;
    }
    case kAlbumList: {
      // A list that can't be read or was refused is a failure, while a readable one without items
      // goes on to showAlbums with no rows.
      if (!reply || refused(reply)) {
        if (refused(reply)) logRefusal("the album list", *reply);
        failChain();
        return;
      }
      std::vector<platform::Value> found;
      // The items sit two levels down, as in {"photosets": {"photoset": [...]}}, and both names
      // follow the display option.
      const char* outer = displayOption == kPhotosets ? "photosets" : "galleries";
      const char* inner = displayOption == kPhotosets ? "photoset" : "gallery";
      const platform::Value* group = reply && reply->is_object() ? platform::find(*reply, outer) : nullptr;
      const platform::Value* items = group && group->is_object() ? platform::find(*group, inner) : nullptr;
      if (items && items->is_array())
        for (const auto& item : *items)
          if (item.is_object())
            found.push_back(displayOption == kPhotosets ? albumFromPhotoset(item, workingAPIKey)
                                                        : albumFromGallery(item, workingAPIKey));
      showAlbums(std::move(found));
      return;
    }
  }
}

}  // namespace zv
