// Plays a video (a resource file or a URL) on the run loop's clock, as the
// splash, podcast and mini-player screens need: prepare, play, pause, stop,
// full screen, load state and the platform's finish, load-state and
// exit-full-screen notifications (sender: the player); an audio interruption
// pauses it. The runner finds the players alive to end one as a person
// would ("Done").
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/MediaAsset.h"
#include "platform/ui/View.h"

namespace platform {

// userInfo {kMoviePlayerPlaybackDidFinishReasonUserInfoKey: MovieFinishReason, "error": text when failed}
inline const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline const char* const kMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
inline const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
inline const char* const kMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum MovieLoadState { kMovieLoadStateUnknown = 0, kMovieLoadStatePlayable = 1, kMovieLoadStatePlaythroughOK = 2 };
enum class MoviePlaybackState { Stopped, Playing, Paused };
enum class MovieScalingMode { None, AspectFit, AspectFill, Fill };
enum class MovieControlStyle { None, Embedded, Fullscreen, Default };

class MoviePlayer : public std::enable_shared_from_this<MoviePlayer> {
 public:
  static std::shared_ptr<MoviePlayer> create(std::string contentURL);
  ~MoviePlayer();
  // Players that exist now, oldest first.
  static std::vector<std::shared_ptr<MoviePlayer>> livePlayers();

  MovieScalingMode scalingMode = MovieScalingMode::AspectFit;
  MovieControlStyle controlStyle = MovieControlStyle::Default;
  bool shouldAutoplay = true;

  const std::string& contentURL() const { return url_; }
  // Always true here: the full-screen call exists.
  bool supportsFullscreen() const { return true; }
  bool isFullscreen() const { return fullscreen_; }
  // Leaving full screen posts kMoviePlayerDidExitFullscreen.
  void setFullscreen(bool fullscreen, bool animated = false);

  // Loads the media; the load state changes once it is known, and a player
  // that should autoplay then plays.
  void prepareToPlay();
  void play();
  void pause();
  // Back to the start; posts nothing (callers stop after they stop listening).
  void stop();

  int loadState() const { return loadState_; }
  MoviePlaybackState playbackState() const { return playbackState_; }
  double currentPlaybackTime() const;
  double duration() const { return loadState_ ? asset_->duration() : 0; }

  // The view showing the video (black, with the film's name for the driver).
  std::shared_ptr<View> view();

  // What a person does with "Done": playback stops, full screen ends (posting
  // that), then the finish notification follows with UserExited.
  void userTappedDone();

 private:
  explicit MoviePlayer(std::string url) : url_(std::move(url)) {}
  void loaded();
  void finish(MovieFinishReason reason, std::optional<Error> error = std::nullopt);
  void scheduleEnd();

  std::string url_;
  std::shared_ptr<MediaAsset> asset_;
  bool fullscreen_ = false;
  bool playRequested_ = false;
  int loadState_ = kMovieLoadStateUnknown;
  MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
  double position_ = 0;
  TimePoint anchor_{};
  TaskId endTask_ = 0;
  std::shared_ptr<int> interruptionObserver_;
  std::shared_ptr<View> view_;
};

}  // namespace platform
