// Plays a recorded WAVE file on the run loop's clock for the voice tab:
// prepare, start or resume, pause, stop, and levels for a meter. A paused
// player still counts as running; an audio interruption pauses it. At the
// end of the file it stops and posts kPlaybackQueueStopped (sender: the player).
#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/WavFile.h"

namespace platform {

inline const char* const kPlaybackQueueStoppedNotification = "playbackQueueStopped";

class AudioFilePlayer : public std::enable_shared_from_this<AudioFilePlayer> {
 public:
  static std::shared_ptr<AudioFilePlayer> create();
  ~AudioFilePlayer();

  // Reads the file; an earlier file is let go.
  std::optional<Error> prepare(const std::filesystem::path& file);
  void dispose();
  bool isPrepared() const { return pcm_.has_value(); }

  // From the start, or from where a pause left it.
  std::optional<Error> start();
  void pause();
  void stop();
  bool isRunning() const { return running_; }
  bool isPaused() const { return running_ && paused_; }

  double currentTime() const;
  double duration() const { return pcm_ ? pcm_->duration() : 0; }
  MeterLevels levels() const;

 private:
  AudioFilePlayer() = default;
  void reachedEnd();
  std::optional<PcmBuffer> pcm_;
  bool running_ = false;
  bool paused_ = false;
  double position_ = 0;
  TimePoint anchor_{};
  TaskId endTask_ = 0;
  std::shared_ptr<int> interruptionObserver_;
};

}  // namespace platform
