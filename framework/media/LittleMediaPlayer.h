// The app-wide mini music player: one shared controller whose bar lies on
// the application window above every screen and plays a business's music
// list (downloaded from music_list.php, or handed over by a music screen)
// through the shared audio player of MediaPlayerStreamer. Tracks whose
// address holds ".mp4" play full screen instead: on the screen a feature
// registers for films (the podcast's video player, which has Done and
// closes at the end or on a failure), else in a bare movie player over the
// root screen.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/content/FeedLoad.h"
#include "framework/media/LittleMediaPlayerView.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "platform/foundation/SharedValue.h"
#include "platform/services/media/MediaAsset.h"
#include "platform/services/media/MoviePlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace zv {

// Posted each time a streamed track starts (sender: the player).
inline const char* const kMusicTrackChangeNotification = "musicTrackChange";
// User defaults: YES while the bar is showing.
inline const char* const kMusicOnFrontKey = "MusicOnFront";
inline const char* const kMiniPlayerErrorDomain = "MiniPlayer";

// What a playback failure shows: the alert's title and message.
struct PlaybackFailure {
  std::string description;
  std::string failureReason;
  std::string domain;
  int code = 0;
  static PlaybackFailure from(const platform::Error& error) { return {error.message, "", error.domain, error.code}; }
  // The error built when an asset loads but cannot be played.
  static PlaybackFailure unplayable();
};

class LittleMediaPlayer : public platform::ViewController, public PlayerItemStatusObserver {
 public:
  ZV_CLASS_NAME(LittleMediaPlayer, ViewController)
  static constexpr const char* kInterfaceFile = "LittleMediaPlayer";
  static constexpr const char* kTabletInterfaceFile = "LittleMediaPlayer-iPad";
  // The tag the grid container's drag leaves alone.
  static constexpr int kBarTag = 11111;
  static constexpr double kBarHeight = 20;

  // --- the shared instance
  // Creates it when there is none (loading url when given); else, with a
  // url, takes the frame and loads the url. With neither, changes nothing.
  static std::shared_ptr<LittleMediaPlayer> sharedInstanceWithURL(const std::optional<std::string>& url,
                                                                  platform::Rect frame, bool hidenCloseView);
  static std::shared_ptr<LittleMediaPlayer> sharedInstance();
  static void destroySharedInstance();
  // The shell's teardown (reload): release, take the bar off, forget.
  static void tearDownSharedInstance();
  static void registerInterfaceFiles();
  // The music tab's play list on the content server, for the app code in
  // user defaults (percent-encoded).
  static std::string musicListAddress(long long tabId);
  // Makes the screen that plays a film track; presented modally.
  using MovieScreenMaker = std::function<std::shared_ptr<platform::ViewController>(const std::string& address)>;
  static void setMovieScreenMaker(MovieScreenMaker maker);

  explicit LittleMediaPlayer(std::string layoutName);
  ~LittleMediaPlayer() override;

  // --- state
  // The play list's address last asked for, and its download.
  std::string feedURL;
  FeedLoad feedLoad;
  // Shared with the screen and the app that hold the same list.
  platform::SharedValue playList;
  int currentMusicIndex() const { return currentMusicIndex_; }
  std::shared_ptr<LittleMediaPlayerView> playerView;
  std::shared_ptr<platform::Button> btnClose;
  const std::optional<platform::Color>& tintColor() const { return tintColor_; }
  void setTintColor(const platform::Color& colour);
  platform::Rect viewFrame;
  bool hidenCloseBtn = false;
  int yPositionOfMusicBar = 0;
  bool seekToZeroBeforePlay = false;
  bool hasTimeObserver() const { return timeObserver_.has_value(); }
  // Bounds of the time observer's period, in seconds.
  static constexpr double kShortestTimeStep = 0.25;
  static constexpr double kLongestTimeStep = 1.0;
  const std::shared_ptr<platform::MoviePlayer>& moviePlayer() const { return moviePlayer_; }

  // --- what other screens use
  // The tablet turned to portrait or upside down: the bar turns with it, at
  // the top (upside down) or the bottom, against an open grid container's
  // edge or yPositionOfMusicBar from the root view's edge.
  void placeForRotation(platform::InterfaceOrientation orientation, bool containerOpen, double rootHeight);
  // Only while user defaults MusicOnFront is YES.
  void showMusicPlayer(bool visible);
  void setPlayList(platform::SharedValue tracks);
  void playMusicQueue() { playMusicInQueue(currentMusicIndex_); }
  void playMusicInQueue(int index);
  void nextMusicInQueue();
  void prevMusicInQueue();
  // Pauses, stops following the shared player and its item, and lets the
  // shared streamer go.
  void releaseSharedInstance();

  // --- the bar's actions
  void play();
  void pause();
  void prev();
  void next();
  // Collapses the bar to a strip at the left edge, or brings it back.
  void close();
  void clickVolumeButton();
  // A touch moving at point (in volumeBarView's coordinates).
  void touchesMovedInVolumeBar(platform::Point point);
  void updateVolumeBar();

  // --- the stream
  void loadMusicWithURL(const std::string& address);
  void playerItemDidReachEnd();
  void updateTimeDisplay();
  void stopObservingItemStatus(const platform::PlayerItem* item) override;

  // --- screen
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

 private:
  static std::shared_ptr<LittleMediaPlayer>& slot();
  void startLoading(const std::string& url);
  void playListArrived(const std::vector<platform::Value>& rows);
  void playMovie(const std::string& address);
  void movieExitedFullscreen();
  void assetLoaded(const std::shared_ptr<platform::MediaAsset>& asset);
  void itemStatusChanged();
  void timedMetadataChanged(const platform::PlayerItem* item);
  void playerRateChanged() { updatePlayPauseButtons(); }
  void playerCurrentItemChanged();
  void addTimeObserver();
  void removeTimeObserver();
  void updatePlayPauseButtons();
  void setPlayPauseButtonsEnabled(bool enabled);
  void showPlayButton(bool showPlay);
  void reportFailure(const PlaybackFailure& failure);
  void observePlayer(const std::shared_ptr<platform::AudioPlayer>& player);
  std::shared_ptr<platform::AudioPlayer> player() const;

  int currentMusicIndex_ = 0;
  std::optional<platform::Color> tintColor_;
  std::optional<int> timeObserver_;
  std::weak_ptr<platform::AudioPlayer> timeObserverPlayer_;
  std::shared_ptr<platform::MediaAsset> pendingAsset_;
  std::shared_ptr<int> itemStatusToken_;
  const platform::PlayerItem* observedItem_ = nullptr;
  std::shared_ptr<int> itemEndToken_;
  std::shared_ptr<int> playerTokens_;
  std::shared_ptr<platform::MoviePlayer> moviePlayer_;
  std::shared_ptr<int> movieToken_;
};

}  // namespace zv
