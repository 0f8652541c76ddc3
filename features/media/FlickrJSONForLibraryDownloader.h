// The album photo-list builder: fetches one album's photo list from its
// record's list_url and hands the gallery a gallery list of ready addresses
// (images, width "100", height "100"). The record's setname says which
// reply it is: "photo_set" and "gallery_set" the photo service's JSON,
// "picasa_gallery" an album feed; any other setname delivers nothing.
// The reply is read on the fetch's worker (an album of thousands of photos
// is megabytes); delivery is on the main thread, and never to a gallery
// that has gone.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/media/DownloadOperations.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

namespace zv {

class FlickrJSONForLibraryDownloaderDelegate {
 public:
  virtual ~FlickrJSONForLibraryDownloaderDelegate() = default;
  // The list is the screen's to keep: an album of thousands of photos is
  // handed over, not copied on the main thread.
  virtual void downloadDidFinish(platform::Value galleryList) = 0;
  // The album's list did not come: not fetched, unreadable or refused.
  virtual void downloadDidFail() {}
};

class FlickrJSONForLibraryDownloader : public std::enable_shared_from_this<FlickrJSONForLibraryDownloader> {
 public:
  FlickrJSONForLibraryDownloader(platform::Value album, std::weak_ptr<FlickrJSONForLibraryDownloaderDelegate> delegate);
  ~FlickrJSONForLibraryDownloader();

  platform::Value dictionaryFORAPI;

  void downloadPhotoList();
  // The reply text, read and delivered at once, on the main thread.
  void downloadDidFinish(const std::string& text);

  // What a reply says: the gallery list when it holds the service's list.
  struct Read {
    std::optional<platform::Value> list;
    bool empty = true;  // no reply came
  };
  // On any thread.
  static Read read(const std::string& setname, const std::string& text);

  // The gallery list a reply gives for a setname; nothing for an unknown setname.
  static std::optional<platform::Value> galleryListFromReply(const std::string& setname, const std::string& text);
  // Whether a reply is the service's photo list (which may hold no photos),
  // rather than a failed fetch, bytes that mean nothing or a refusal.
  static bool replyHoldsAList(const std::string& setname, const std::string& text);

 private:
  // On the main thread.
  void deliver(Read reply);
  std::weak_ptr<FlickrJSONForLibraryDownloaderDelegate> delegate_;
  std::unique_ptr<platform::OperationQueue> downloadQueue_;
};

}  // namespace zv
