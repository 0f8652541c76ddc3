// What the splash needs of a movie player: a view for the window, play and
// stop, and the two ends (playback finished, full screen left) told on the
// main loop. The player runs on the run loop's clock for the duration given
// in the file's movie header. Owned by the application delegate while the
// splash video shows.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace platform {
class View;
}

namespace zv {

class SplashMoviePlayer : public std::enable_shared_from_this<SplashMoviePlayer> {
 public:
  // nullptr when the file is not an MP4 movie with a duration.
  static std::shared_ptr<SplashMoviePlayer> create(const std::filesystem::path& file);
  explicit SplashMoviePlayer(double durationSeconds);
  ~SplashMoviePlayer();

  std::shared_ptr<platform::View> view() const { return view_; }
  double duration() const { return duration_; }
  bool isPlaying() const { return endTask_ != 0; }
  // Ends by itself after the duration: playbackDidFinish is called.
  void play();
  // Nothing is called after a stop.
  void stop();

  std::function<void()> playbackDidFinish;
  std::function<void()> didExitFullscreen;

  // Seconds from the movie header box ("moov"/"mvhd") of MP4 bytes.
  static std::optional<double> mp4Duration(const platform::Data& bytes);

 private:
  double duration_;
  std::shared_ptr<platform::View> view_;
  platform::TaskId endTask_ = 0;
};

}  // namespace zv
