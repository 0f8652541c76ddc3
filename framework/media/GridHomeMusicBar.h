// The grid home's music: it starts the mini player with the play list of
// the business's music tab, keeps the mini player's bar against the home's
// bottom edge (or out of the way of an opened screen), and answers the
// headset and lock-screen buttons for the shared play list: podcast lists
// through the shared stream player, music lists through the shared audio
// player of MediaPlayerStreamer. The grid home holds one and calls it from
// its feed reply, its appearance and its screen openings.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/system/Application.h"
#include "platform/services/media/MediaAsset.h"
#include "platform/ui/View.h"

namespace zv {

class GridHomeMusicBar : public platform::RemoteControlReceiver,
                         public PlayerItemStatusObserver,
                         public std::enable_shared_from_this<GridHomeMusicBar> {
 public:
  static constexpr const char* kAnimationName = "MusicViewanimation";
  static constexpr double kAnimationDuration = 0.7;

  static std::shared_ptr<GridHomeMusicBar> create() { return std::make_shared<GridHomeMusicBar>(); }

  // The home's view, whose frame places the bar.
  std::weak_ptr<platform::View> homeView;
  // The overlay menu's height + 1.
  int yPositionOfMusicBar = 1;
  // The first music tab's id; 0 when there is none.
  long long musicControllerTabId = 0;

  // The last step of the home's feed reply: the mini player with the music
  // tab's list, when the settings let the home start it.
  void startMiniPlayer(const platform::Value& settings);
  // The home comes into view with no container open.
  void placeMiniPlayerBar();
  // A screen opened over the home; containerView is the home's container's.
  void adjustLittleMediaPlayerFrame(const std::shared_ptr<platform::View>& containerView = nullptr);

  // --- remote control
  bool canBecomeFirstResponder() const { return true; }
  // Makes this the receiver of the application's remote-control events.
  void becomeRemoteControlReceiver();
  void remoteControlReceivedWithEvent(platform::RemoteControlEvent event) override;

  // --- podcast lists: the shared stream player
  void playMusicAtIndex(int index);
  void destroyStreamer();
  // False when the active stream already plays that address.
  bool createStreamerWithURLString(const std::string& text);

  // --- music lists: the shared audio player
  void loadMusicWithURL(const std::string& text);
  void prepareToPlayAsset(const std::shared_ptr<platform::MediaAsset>& asset, const std::vector<std::string>& keys);
  void assetFailedToPrepareForPlayback(const PlaybackFailure& failure);
  void playerItemDidReachEnd();
  void stopObservingItemStatus(const platform::PlayerItem* item) override;

 private:
  void itemStatusChanged();
  platform::Rect barFrameBelowHome(const platform::Rect& bar) const;

  std::shared_ptr<platform::MediaAsset> pendingAsset_;
  std::shared_ptr<int> itemStatusToken_;
  const platform::PlayerItem* observedItem_ = nullptr;
  std::shared_ptr<int> itemEndToken_;
};

}  // namespace zv
