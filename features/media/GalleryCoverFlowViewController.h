// The cover-flow gallery tab: a gallery's photos side by side in a
// carousel, each with its reflection; Switch changes the carousel's layout,
// and a tap on a photo opens its note in the web view unless the gallery
// says it has none. The photos come from gallery.php, or from an album.
#pragma once
#include <memory>
#include <string>

#include "features/media/FlickrJSONForLibraryDownloader.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Carousel.h"

namespace zv {

class GalleryCoverFlowViewController : public ParentDetailViewController,
                                       public platform::CarouselDataSource,
                                       public platform::CarouselDelegate,
                                       public FlickrJSONForLibraryDownloaderDelegate {
 public:
  ZV_CLASS_NAME(GalleryCoverFlowViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "GalleryCoverFlowViewController";
  static constexpr const char* kTabletInterfaceFile = "GalleryCoverFlowViewController-iPad";

  GalleryCoverFlowViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  bool loadFromThirdPartyAPI = false;
  platform::Value dictionaryFORAPI;
  std::shared_ptr<platform::Carousel> carousel;
  bool displayDescription = true;
  // The album's photo-list builder, kept until it reports.
  std::shared_ptr<FlickrJSONForLibraryDownloader> flickrLibraryDownloader;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void populateFromMaster() override {}
  void populateFromDetail() override;
  // The album's photos, from the builder.
  void downloadDidFinish(platform::Value galleryList) override;
  void downloadDidFail() override;
  // The failure notice's retry: the album's list is asked for again.
  void refreshData() override;

  // The Switch button's action.
  void changeCoverType();
  // A photo's tap: its note in the web view.
  void buttonTapped(int index);
  // The address a photo loads from.
  std::string itemAddress(const platform::Value& record) const;
  // The page a photo's note shows.
  std::string notePage(const platform::Value& record) const;

  // Carousel.
  int numberOfItemsInCarousel(platform::Carousel&) override;
  std::shared_ptr<platform::View> carouselViewForItemAtIndex(platform::Carousel&, int index) override;
  // The frames stand beside photos only: behind an empty album's line or a
  // failure's notice they would be two blank pages.
  int numberOfPlaceholdersInCarousel(platform::Carousel&) override { return images() && !images()->empty() ? 2 : 0; }
  std::shared_ptr<platform::View> carouselPlaceholderViewAtIndex(platform::Carousel&, int index) override;
  double carouselItemWidth(platform::Carousel&) override;
  platform::Transform3D carouselTransformForItemView(platform::Carousel&, platform::View& item, double offset) override;
  bool carouselShouldWrap(platform::Carousel&) override { return true; }
  void carouselDidSelectItemAtIndex(platform::Carousel&, int) override {}

 private:
  const platform::Value* images() const;
  void loadAlbum();
  // Switch is offered only while there are photos to turn.
  void offerSwitch();
  std::shared_ptr<platform::BarButtonItem> switchButton;
};

}  // namespace zv
