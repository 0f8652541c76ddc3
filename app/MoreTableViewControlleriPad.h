// The More list of the tablet tab bar and of the grid layout: one row per
// tab screen that found no place of its own, with the tab's icon and title
// over the business's row colours and, when configured, a background
// picture. Picking a row opens that screen (in a grid container, or pushed
// on this list's navigation controller).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenListing.h"
#include "framework/images/AMRemoteImageOperation.h"
#include "framework/shell/RowColours.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class MoreTableCellViewiPad;

class MoreTableViewControlleriPad : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public ScreenListing,
                                    public RowColours {
 public:
  ZV_CLASS_NAME(MoreTableViewControlleriPad, ViewController)
  static constexpr const char* kInterfaceFile = "MoreTableViewControlleriPad";
  MoreTableViewControlleriPad();
  ~MoreTableViewControlleriPad() override;

  // From the interface file "MoreTableViewControlleriPad" (both idioms).
  static std::shared_ptr<MoreTableViewControlleriPad> create();
  // Registers this screen's and its cell's interface files.
  static void registerInterfaceFiles();

  std::shared_ptr<platform::TableView> tblView;
  // Filled while the cell's interface file loads.
  std::shared_ptr<MoreTableCellViewiPad> tblCell;
  std::shared_ptr<platform::ImageView> backgroundImage;
  std::vector<std::shared_ptr<platform::ViewController>> viewControllers;
  // This screen's icon downloads still queued; main thread only.
  std::vector<std::shared_ptr<AMRemoteImageOperation>> downloadImagesArray;
  bool useAlternatingBackgroundColours = false;
  bool imageToLoad = false;
  // The background picture: a file name on the content server in the
  // tab-bar layout (made a full address when it loads), an address in the
  // grid layout.
  std::string moreBackgroundImage;
  int tab_id = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return true; }

  // --- the background picture and the row icons
  void loadBigImage();
  void setBackgroundImageForTable(const std::shared_ptr<platform::Image>& image);
  // The background picture's download; the high-priority queue waits on it.
  void imageLoaded(const AMRemoteImageResult& result);
  // Queues the download of a row's icon (from the main thread).
  void loadImage(const std::string& address, const std::shared_ptr<platform::TableViewCell>& cell,
                 platform::IndexPath indexPath);
  void didFinishLoadingImageWithResult(const AMRemoteImageResult& result);
  void loadStoredImage(const std::string& address, const std::shared_ptr<platform::TableViewCell>& cell,
                       platform::IndexPath indexPath);
  // Black icons in the tab-bar layout; the grid layout's as they come.
  std::shared_ptr<platform::Image> imageWithOverlayColor(const platform::Color& color,
                                                         const std::shared_ptr<platform::Image>& image) const;

  // --- the table
  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::vector<std::shared_ptr<platform::ViewController>> listedViewControllers() const override {
    return viewControllers;
  }

 private:
  // Cancels every icon download still queued and forgets them.
  void cancelDownloads();
};

}  // namespace zv
