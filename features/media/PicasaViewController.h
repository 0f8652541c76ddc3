// The album-feed tab: asks picasa.php for the business's user, reads the
// user's album feed and lists the albums; a row opens its album in the grid
// or the cover flow (whose photos then open no note: the record says
// withnote "n").
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "features/media/AlbumListViewController.h"

namespace zv {

class PicasaViewController : public AlbumListViewController {
 public:
  ZV_CLASS_NAME(PicasaViewController, AlbumListViewController)

  std::vector<platform::Value> picasaArray;
  std::string userName;

  // The user's album feed; with albumId, that album's photo feed.
  static std::string feedAddress(const std::string& user, const std::string& albumId = "");
  // One row's record from an entry of the album feed.
  static platform::Value albumFromEntry(const platform::Value& entry, const std::string& user);

  void downloadDidFinish(const std::string& text);
  // The album feed read.
  void xmlDownloadDidFinish(const std::optional<platform::Value>& feed);
  void requestForGallerySets();

 protected:
  std::vector<platform::Value>& albums() override { return picasaArray; }
  void startChain() override;
  const char* cellInterfaceFile() const override;
  std::string galleryInterfaceFile(GalleryType type) const override;
  platform::Value albumForGallery(const platform::Value& album) const override;

 private:
  bool settingsUnreadable_ = false;
};

}  // namespace zv
