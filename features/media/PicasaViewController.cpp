/*
 * Runs a two-step chain that ends in a list of albums. The settings reply names the user and the
 * gallery type; the user's feed is then fetched and its album entries become row records. The
 * steps must run in that order, because the feed address and each record's address are built from
 * the user name the first step stores. A flag set while reading the settings is looked at only
 * when the feed arrives, where it turns the whole chain into a failure.
 */
#include "features/media/PicasaViewController.h"

#include "features/media/AlbumSettings.h"
#include "features/media/FlickrTableCell.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// An element's text from the feed: "text" beside attributes, or the element itself.
std::string picasaText(const platform::Value& element, const char* key) {
  // A field written as {"@type": "text", "text": "Summer"} and one written as "Summer" both give
  // Summer; a missing field gives "".
  const platform::Value* v = platform::find(element, key);
  if (!v) return "";
  if (v->is_object()) return platform::stringValue(*v, "text");
  return platform::stringValue(*v);
}

// An entry's kind, from its category of the kind scheme ("" when it names
// none): a user's feed lists albums, and may list photos and tags as well.
std::string picasaKind(const platform::Value& entry) {
  const platform::Value* category = platform::find(entry, "category");
  if (!category) return "";
  // A single category comes as a bare value and several as an array; wrapping the single one lets
  // one loop serve both.
  platform::Value categories = category->is_array() ? *category : platform::Value::array({*category});
  for (const auto& c : categories)
    if (c.is_object() && platform::stringValue(c, "@scheme") == "http://schemas.google.com/g/2005#kind") {
      std::string term = platform::stringValue(c, "@term");
      auto hash = term.rfind('#');
      // Only the part after the last '#' counts, so a term ending in "#photo" gives "photo"; a
      // term without '#' is returned whole.
      return hash == std::string::npos ? term : term.substr(hash + 1);
    }
  return "";
}

bool isPicasaAlbum(const platform::Value& entry) {
  std::string kind = picasaKind(entry);
  // An entry that names no kind counts as an album; only one that names another kind, such as
  // "photo", is left out.
  return kind.empty() || kind == "album";
}

}  // namespace

std::string PicasaViewController::feedAddress(const std::string& user, const std::string& albumId) {
  // The user name and the album id are path segments: encoded, neither can change the path.
  std::string address =
      AlbumSettings::shared().picasaFeedURL + "/data/feed/api/user/" + platform::percentEncodeQueryComponent(user);
  // User "anna" and album "7" give a path ending in /data/feed/api/user/anna/albumid/7; without an
  // album id it stops after the user.
  if (!albumId.empty()) address += "/albumid/" + platform::percentEncodeQueryComponent(albumId);
  return address;
}

platform::Value PicasaViewController::albumFromEntry(const platform::Value& entry, const std::string& user) {
  std::string cover;
  const platform::Value* group = platform::find(entry, "media:group");
  if (group && group->is_object()) {
    const platform::Value* thumbnail = platform::find(*group, "media:thumbnail");
    // Several thumbnails come as an array, of which the first is taken. The pointer then points
    // into the entry itself, so nothing is copied. When there is no group or thumbnail, the cover
    // stays empty and the album is still listed.
    if (thumbnail && thumbnail->is_array() && !thumbnail->empty()) thumbnail = &(*thumbnail)[0];
    if (thumbnail && thumbnail->is_object()) cover = platform::stringValue(*thumbnail, "@url");
  }
  return platform::Value{{"title", picasaText(entry, "title")},
                         {"description", picasaText(entry, "summary")},
                         {"url", cover},
                         {"count_photos", picasaText(entry, "gphoto:numphotos")},
                         {"id", picasaText(entry, "id")},
                         {"list_url", feedAddress(user, picasaText(entry, "gphoto:id"))},
                         {"setname", "picasa_gallery"}};
}

const char* PicasaViewController::cellInterfaceFile() const { return PicasaTableCell::kInterfaceFile; }

std::string PicasaViewController::galleryInterfaceFile(GalleryType type) const {
  std::string name = AlbumListViewController::galleryInterfaceFile(type);
  return platform::Screen::main().isPad() ? name + "-iPad" : name;
}

platform::Value PicasaViewController::albumForGallery(const platform::Value& album) const {
  // The change goes into a copy, so the record kept for the row stays as the feed gave it.
  platform::Value ready = album;
  if (galleryType == kCoverFlow) ready["withnote"] = "n";
  return ready;
}

void PicasaViewController::startChain() {
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  fetchText(settingsAddress("picasa"), [](AlbumListViewController& screen, const std::string& text) {
    // The callback is handed the base type; the cast back holds because this class itself starts
    // the fetch.
    static_cast<PicasaViewController&>(screen).downloadDidFinish(text);
  });
}

// The reply [{"userId": "anna", "gallery_type": "coverflow"}] gives user anna and the cover flow;
// any other or missing type gives the grid. JSON that parses but is no array with an object in
// front leaves the user empty without setting the flag.
void PicasaViewController::downloadDidFinish(const std::string& text) {
  auto reply = platform::parseJson(text);
  // Unread settings still ask for the albums of no user; that reply then
  // ends the chain as a failure.
  settingsUnreadable_ = !reply;
  const platform::Value* first = reply && reply->is_array() && !reply->empty() ? &(*reply)[0] : nullptr;
  userName = first && first->is_object() ? platform::stringValue(*first, "userId") : "";
  galleryType = first && first->is_object() && platform::stringValue(*first, "gallery_type") == "coverflow" ? kCoverFlow
                                                                                                            : kGrid;
  requestForGallerySets();
}

void PicasaViewController::requestForGallerySets() {
  if (!downloadQueue) return;
  // The pending operation holds the screen weakly, so it doesn't keep a closed screen alive, and a
  // feed that comes too late is dropped.
  std::weak_ptr<PicasaViewController> weak = sharedAs<PicasaViewController>();
  downloadQueue->addOperation(fetchFeedOnMainThread(feedAddress(userName), [weak](const std::optional<platform::Value>& feed) {
    if (auto self = weak.lock()) self->xmlDownloadDidFinish(feed);
  }));
}

void PicasaViewController::xmlDownloadDidFinish(const std::optional<platform::Value>& feed) {
  if (!feed || settingsUnreadable_) {
    failChain();
    return;
  }
  std::vector<platform::Value> found;
    const platform::Value* root = feed ? platform::find(*feed, "feed") : nullptr;
    // A feed with one entry has an object here and one with several has an array, hence the two
    // branches below. A feed without entries is no failure: the list is shown empty.
    const platform::Value* entries = root && root->is_object() ? platform::find(*root, "entry") : nullptr;
    if (entries && entries->is_array()) {
      for (const auto& entry : *entries)
        if (entry.is_object() && isPicasaAlbum(entry)) found.push_back(albumFromEntry(entry, userName));
    } else if (entries && entries->is_object() && isPicasaAlbum(*entries)) {
      found.push_back(albumFromEntry(*entries, userName));
    }
    showAlbums(std::move(found));
}

}  // namespace zv
