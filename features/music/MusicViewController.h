// The music tab: a business's tracks under an optional header picture and
// the album bar, played through the mini player. Unless the business gives
// the player to the whole app, this screen makes the player on its first
// load, shows its bar at its own bottom and plays from the first track;
// either way the app delegate hears the list, for the headset controls. A
// row's play button plays or pauses its track, Buy opens the track's store
// link, and a tap on the row opens the track's page.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/music/AlbumBar.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/foundation/SharedValue.h"
#include "platform/ui/ImageView.h"

namespace zv {

class HttpExchange;

class MusicViewController : public PullToRefreshTableViewController, public AlbumBarDelegate {
 public:
  ZV_CLASS_NAME(MusicViewController, PullToRefreshTableViewController)
  static constexpr const char* kInterfaceFile = "MusicViewController";
  static constexpr double kAlbumBarHeight = 44;
  // How long the header picture is waited for.
  static constexpr double kHeaderTimeoutSeconds = 10;

  MusicViewController();
  ~MusicViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  // The full track list of the last load (stays whole while an album is
  // chosen), held once: the app and the player share it.
  platform::SharedValue musicAlbums;
  // What the rows show and the player plays: the whole list, or the chosen album's tracks.
  platform::SharedValue musicItems;
  // The table's frame once the first load fixed it; height 0 until then.
  platform::Rect tableFrame;
  bool isExistHeaderImage = false;
  // This screen made the mini player and drives its life.
  bool musicPlayerWasHidden = false;
  std::shared_ptr<platform::ImageView> headerImage;
  std::shared_ptr<AlbumBar> albumBar;
  std::shared_ptr<platform::View> loadingView;

  // music_list.php with the app code and tab_id.
  std::string musicFeedURL() const;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;
  // Applies a loaded list: header, player, album names.
  void populateFromDetail();
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  const platform::Value* itemAt(const platform::TableView& tableView, platform::IndexPath indexPath) const override;
  void openRow(platform::IndexPath indexPath) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The album bar's names: "All Tracks", then each album once, in order.
  void updateView();
  void selectedAlbum(int index) override;
  void setAlbumBarColor(const platform::Color& colour);
  // The player moved on: the rows show which one plays.
  void playerItemDidReachEnd();
  // The header picture was asked for and has not yet come or failed.
  bool headerOnItsWay() const { return headerExchange_ != nullptr; }
  // The list the player was last given by this screen.
  const platform::SharedValue& handedPlayList() const { return handedList_; }

 private:
  void observePlayer();
  // The rows are read from musicItems (once a load's rows moved there).
  bool rowsInSharedList() const;
  void handListToPlayer(const platform::SharedValue& tracks);
  // Asks for the header picture; placeHeader lays it out when it comes.
  void showHeader(const std::string& address, double width, double height);
  void placeHeader(const std::shared_ptr<platform::Image>& picture, double width, double height);
  // The row of the track the player is on (the first row when its place is not in the list).
  const platform::Value* playingItem();
  std::shared_ptr<int> playerObservers_;
  platform::SharedValue handedList_;
  // The screen disappeared since the player last played its list.
  bool leftSinceShown_ = false;
  std::shared_ptr<HttpExchange> headerExchange_;
};

}  // namespace zv
