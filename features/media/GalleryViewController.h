// The gallery tab: a business's photos as a grid of thumbnails from
// gallery.php; a thumbnail opens the photo viewer on its photo, the
// Slideshow button on the first with the slideshow running. The same
// screen shows an album's photos (ready addresses) or a list another
// screen hands in.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/media/FlickrJSONForLibraryDownloader.h"
#include "features/media/PhotoViewController.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class GalleryViewController : public ParentDetailViewController, public FlickrJSONForLibraryDownloaderDelegate {
 public:
  ZV_CLASS_NAME(GalleryViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "GalleryViewController";
  static constexpr const char* kTabletInterfaceFile = "GalleryViewController-iPad";

  GalleryViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  // The records carry ready url_small / url_big addresses; no gallery.php.
  bool loadFromThirdPartyAPI = false;
  // The album whose photos are shown in ready-address mode.
  platform::Value dictionaryFORAPI;
  // With ready-address mode: the list comes through makeDetailDataList.
  bool loadFromPhotoList = false;
  // The viewer opened last.
  std::shared_ptr<PhotoViewController> photoView;
  // The album's photo-list builder, kept until it reports.
  std::shared_ptr<FlickrJSONForLibraryDownloader> flickrLibraryDownloader;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::View> contentView;

  struct GridGeometry {
    int columns = 0;
    int left = 0;  // x of the first column
  };
  // Columns of w + 5 points across width W, and the centred first column.
  static GridGeometry gridGeometry(double W, int w);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void populateFromMaster() override {}
  // Lays the thumbnails out from detailData: the grid's size, and the
  // thumbnails of the rows on screen (the rest come as they are scrolled to).
  void populateFromDetail() override;
  // The thumbnails of the rows the scroll view shows now; those scrolled
  // away are used again for the photos scrolled to.
  void tileGrid();
  // The album's photos, from the builder.
  void downloadDidFinish(platform::Value galleryList) override;
  // The album's list did not come: said, with a retry.
  void downloadDidFail() override;
  // An album's list asked for again; a gallery tab's feed as the base loads it.
  void refreshData() override;
  // A gallery list handed in: shown with ready addresses.
  void makeDetailDataList(const platform::Value& list);

  // A thumbnail's action: the viewer on that photo.
  void viewImage(int index);
  // The Slideshow button's action: the viewer on the first photo, running.
  void startSlideShow();

 private:
  void present(const std::shared_ptr<PhotoViewController>& viewer);
  void loadAlbum();
  // Slideshow is offered only with photos to show; an album with none says so.
  void sayWhatTheAlbumHolds();
  std::size_t photoCount() const;
  std::shared_ptr<platform::BarButtonItem> slideshowItem_;
  std::string thumbnailAddress(const platform::Value& record, int width) const;
  // One photo's place: its picture (none without an address) and the button over it.
  struct Thumbnail {
    std::shared_ptr<platform::View> picture;
    std::shared_ptr<platform::Button> button;
  };
  Thumbnail makeThumbnail();
  void showThumbnail(Thumbnail& thumbnail, std::size_t index, const platform::Value& record);
  struct Layout {
    GridGeometry grid;
    int w = 0, h = 0;
    std::size_t count = 0;
  } layout_;
  // By photo index, the thumbnails on screen; and those scrolled away, for reuse.
  std::map<std::size_t, Thumbnail> shown_;
  std::vector<Thumbnail> spare_;
};

}  // namespace zv
