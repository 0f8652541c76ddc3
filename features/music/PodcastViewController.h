// The podcast tab: a business's episodes (rss.php in its version-4 form),
// played through the mini player. The playable episodes (those with audio)
// become the player's list and the first starts when the list shows; a tap
// plays the tapped episode and marks its row; a row without audio is only
// marked. While the tab shows, the app delegate holds the podcast's rows for
// the headset controls; leaving it pauses the player, and hands an app-wide
// player back the music tab's list.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class PodCastTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(PodCastTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "PodCastTableCell";
  PodCastTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  std::shared_ptr<platform::ImageView> cellImageView, cellPlaying;
  std::shared_ptr<platform::Label> lblTitle, lblDesc, lblDate;
};

class PodcastViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(PodcastViewController, PullToRefreshTableViewController)
  static constexpr const char* kInterfaceFile = "PodcastViewController";
  static constexpr double kRowHeight = 100;
  static constexpr const char* kPlayingMarker = "audioPlayer_playButton.png";

  PodcastViewController();
  ~PodcastViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  // The player's list: one entry per row with audio, in row order.
  platform::Value musicAlbums = platform::Value::array();
  std::optional<platform::IndexPath> selectedIndexPath;
  std::string iconImageURL;
  // A row picture failed: rows with a picture show the fallback from now on.
  bool errorDownloadingImage = false;
  bool readloadEverythingAgain = false;

  // rss.php with the app code, tab_id, version and device.
  std::string podcastFeedURL() const;
  // The playlist entry of a row; nullopt for a row without audio.
  static std::optional<platform::Value> playlistEntry(const platform::Value& row);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void connectionDidFinishLoading() override;
  void populateFromDetail();
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  // Episodes carry no id, yet every row plays (or marks) its episode.
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                              platform::IndexPath indexPath) override {
    return indexPath;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void playSongAtIndexPath(platform::IndexPath indexPath);
  void didFinishLoadingImageWithResult(const AMRemoteImageResult& result) override;
  void playerItemDidReachEnd();
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

 private:
  void observePlayer();
  std::shared_ptr<int> playerObservers_;
};

}  // namespace zv
