// What the two album tabs share: a list of album records, one 100-point row
// each (cover, title, description, "Total Images: N"), the fetches on a
// queue of the screen's own that runs one at a time and is cancelled when
// the screen goes, the spinner, and a row that opens its album in the grid
// or the cover flow. The tabs differ in how they find their albums.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/media/DownloadOperations.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/ActivityIndicatorView.h"

namespace zv {

class AlbumListViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(AlbumListViewController, PullToRefreshTableViewController)
  enum GalleryType { kGrid = 1, kCoverFlow = 2 };

  AlbumListViewController();
  ~AlbumListViewController() override;

  int tab_id = 0;
  GalleryType galleryType = kGrid;
  std::shared_ptr<platform::ActivityIndicatorView> spiner;

  void viewDidLoad() override;
  void viewDidUnload() override;
  // The chain starts once per view load; a pull does not fetch again.
  void loadData(bool useCache) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(albums().size()); }
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

  // The address of a settings reply (flickr.php, picasa.php) for this tab.
  std::string settingsAddress(const std::string& name) const;

 protected:
  virtual std::vector<platform::Value>& albums() = 0;
  virtual void startChain() = 0;
  // The interface file a new row comes from.
  virtual const char* cellInterfaceFile() const = 0;
  // The gallery's interface file for the kind of gallery.
  virtual std::string galleryInterfaceFile(GalleryType type) const;
  // Ready to open: the record as the gallery gets it.
  virtual platform::Value albumForGallery(const platform::Value& album) const { return album; }

  // Queues a fetch whose reply text reaches handle on the main thread,
  // unless the screen has gone by then.
  void fetchText(const std::string& url, std::function<void(AlbumListViewController&, const std::string&)> handle);
  // Appends the albums and ends the load: the table reloads, the spinner stops.
  void showAlbums(std::vector<platform::Value> found);
  // The load ends with nothing more to show.
  void stopSpinner();
  // A step's reply could not be read: the load ends, and the page says so
  // in place of the albums, a tap starting the chain again.
  void failChain();

  std::unique_ptr<platform::OperationQueue> downloadQueue;

 private:
  bool chainStarted_ = false;
};

}  // namespace zv
