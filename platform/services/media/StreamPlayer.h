// Plays an audio stream given by URL, as the podcast list and the grid
// home's remote controls need: start, a pause/resume toggle, stop, progress,
// and a state-change notification (sender: the player). An audio
// interruption pauses it. One player can be the process's shared one.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/MediaAsset.h"

namespace platform {

inline const char* const kStreamPlayerStateChangedNotification = "StreamPlayerStateChanged";

class StreamPlayer : public std::enable_shared_from_this<StreamPlayer> {
 public:
  enum class State { Initialized, WaitingForData, Playing, Paused, Stopped, Failed };

  static std::shared_ptr<StreamPlayer> create(std::string url);
  ~StreamPlayer();

  // The shared player: whether there is one, the one, a new one for a URL
  // (the previous one is stopped), and letting it go.
  static bool isSharedActive();
  static std::shared_ptr<StreamPlayer> shared();
  static std::shared_ptr<StreamPlayer> createShared(std::string url);
  static void destroyShared();

  const std::string& url() const { return url_; }
  // From the start (again after a stop or a failure); playing begins once the
  // stream has been reached.
  void start();
  // Pauses a playing stream, resumes a paused one.
  void pause();
  // False while the stream is still being reached: the start is called off
  // and a second stop reports it stopped.
  bool stop();

  State state() const { return state_; }
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isWaiting() const { return state_ == State::WaitingForData; }
  bool isIdle() const { return state_ == State::Initialized || state_ == State::Stopped || state_ == State::Failed; }
  double progress() const;
  double duration() const { return asset_ && asset_->status() == MediaAsset::Status::Loaded ? asset_->duration() : 0; }
  const std::optional<Error>& error() const { return error_; }

 private:
  explicit StreamPlayer(std::string url) : url_(std::move(url)) {}
  void setState(State s);
  void loaded();
  void reachedEnd();
  void cancelEnd();

  std::string url_;
  State state_ = State::Initialized;
  std::shared_ptr<MediaAsset> asset_;
  std::optional<Error> error_;
  double position_ = 0;
  TimePoint anchor_{};
  TaskId endTask_ = 0;
  unsigned attempt_ = 0;
  std::shared_ptr<int> interruptionObserver_;
};

}  // namespace platform
