/*
 * Tracks playback of a decoded WAVE buffer by the run loop's clock. While it plays, the time is
 * position_ plus what has passed since anchor_. Starting posts a delayed end task, pausing folds
 * the elapsed time into position_ and cancels that task, and stopping rewinds to 0.
 */
#include "platform/services/media/AudioFilePlayer.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/AudioSession.h"

namespace platform {

std::shared_ptr<AudioFilePlayer> AudioFilePlayer::create() {
  auto player = std::shared_ptr<AudioFilePlayer>(new AudioFilePlayer());
  player->interruptionObserver_ = std::make_shared<int>(0);
  // Held weakly, so the registered callback does not keep the player alive.
  std::weak_ptr<AudioFilePlayer> weak = player;
  NotificationCenter::defaultCenter().addObserver(player->interruptionObserver_, kAudioSessionInterruptionNotification,
                                                  [weak](const Notification& n) {
                                                    auto p = weak.lock();
                                                    if (p && boolValue(n.userInfo, "began")) p->pause();
                                                  });
  return player;
}

AudioFilePlayer::~AudioFilePlayer() {
  if (endTask_) RunLoop::main().cancel(endTask_);
}

std::optional<Error> AudioFilePlayer::prepare(const std::filesystem::path& file) {
  // Comes before the read, so a failed read leaves the player stopped and unprepared.
  dispose();
  WavReadResult read = WavFile::read(file);
  if (read.error) return read.error;
  pcm_ = std::move(read.pcm);
  return std::nullopt;
}

void AudioFilePlayer::dispose() {
  stop();
  pcm_.reset();
}

double AudioFilePlayer::currentTime() const {
  if (!running_ || paused_) return position_;
  // The cap matters when the clock has passed the end but the end task has not run yet.
  return std::min(duration(), position_ + (RunLoop::main().now() - anchor_).count());
}

std::optional<Error> AudioFilePlayer::start() {
  if (!pcm_) return Error{kMediaErrorDomain, kMediaErrorNotPrepared, "no file prepared for playback"};
  if (running_ && !paused_) return std::nullopt;
  if (!running_) position_ = 0;
  running_ = true;
  paused_ = false;
  anchor_ = RunLoop::main().now();
  std::weak_ptr<AudioFilePlayer> weak = weak_from_this();
  // Only the remainder is waited for: a 3-second file paused at 1 ends 2 seconds after resuming.
  endTask_ = RunLoop::main().postAfter(Duration(duration() - position_), [weak] {
    if (auto p = weak.lock()) p->reachedEnd();
  });
  return std::nullopt;
}

void AudioFilePlayer::pause() {
  if (!running_ || paused_) return;
  // Must precede setting paused_, after which currentTime() returns the old position_.
  position_ = currentTime();
  paused_ = true;
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
}

void AudioFilePlayer::stop() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
  running_ = false;
  paused_ = false;
  position_ = 0;
}

void AudioFilePlayer::reachedEnd() {
  // The state is reset before the post, so a listener can call start() again straight away.
  endTask_ = 0;
  running_ = false;
  paused_ = false;
  position_ = 0;
  NotificationCenter::defaultCenter().post(kPlaybackQueueStoppedNotification, this);
}

MeterLevels AudioFilePlayer::levels() const {
  if (!pcm_ || !running_ || paused_) return {};
  return WavFile::meter(*pcm_, currentTime());
}

}  // namespace platform
