/*
 * Runs a stream as a small state machine over a loading asset and the main run loop. No position
 * is counted tick by tick: progress is a stored position plus the time since an anchor, and a
 * delayed task marks the end. Starting loads the asset, a successful load sets the anchor and the
 * end task, and pausing folds the elapsed time into the position. Callbacks hold the player
 * weakly, and a mutex guards the shared slot.
 */
#include "platform/services/media/StreamPlayer.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/AudioSession.h"

namespace platform {
namespace {

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<StreamPlayer>& sharedSlot() {
  static std::shared_ptr<StreamPlayer> p;
  return p;
}

}  // namespace

std::shared_ptr<StreamPlayer> StreamPlayer::create(std::string url) {
  auto player = std::shared_ptr<StreamPlayer>(new StreamPlayer(std::move(url)));
  player->interruptionObserver_ = std::make_shared<int>(0);
  std::weak_ptr<StreamPlayer> weak = player;
  NotificationCenter::defaultCenter().addObserver(player->interruptionObserver_, kAudioSessionInterruptionNotification,
                                                  [weak](const Notification& n) {
                                                    auto p = weak.lock();
                                                    // The playing check matters because pause() is a
                                                    // toggle: without it an interruption would resume a
                                                    // player that is already paused.
                                                    if (p && p->isPlaying() && boolValue(n.userInfo, "began"))
                                                      p->pause();
                                                  });
  return player;
}

StreamPlayer::~StreamPlayer() {
  cancelEnd();
  if (asset_) asset_->cancelLoading();
}

bool StreamPlayer::isSharedActive() {
  std::lock_guard lock(sharedMutex());
  return sharedSlot() != nullptr;
}

std::shared_ptr<StreamPlayer> StreamPlayer::shared() {
  std::lock_guard lock(sharedMutex());
  return sharedSlot();
}

std::shared_ptr<StreamPlayer> StreamPlayer::createShared(std::string url) {
  auto player = create(std::move(url));
  std::shared_ptr<StreamPlayer> previous;
  {
    // Only the swap happens under the lock. Stopping posts a notification, and an observer that
    // asked for the shared player would deadlock on this non-recursive mutex.
    std::lock_guard lock(sharedMutex());
    previous = std::exchange(sharedSlot(), player);
  }
  // Two streams never play at once.
  if (previous && !previous->stop()) previous->stop();
  return player;
}

void StreamPlayer::destroyShared() {
  std::shared_ptr<StreamPlayer> previous;
  {
    std::lock_guard lock(sharedMutex());
    previous = std::exchange(sharedSlot(), nullptr);
  }
  if (previous && !previous->stop()) previous->stop();
}

void StreamPlayer::setState(State s) {
  if (s == state_) return;
  state_ = s;
  NotificationCenter::defaultCenter().post(kStreamPlayerStateChangedNotification, this);
}

void StreamPlayer::cancelEnd() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
}

double StreamPlayer::progress() const {
  if (state_ != State::Playing) return position_;
  // With position 10 and an anchor set 5 seconds ago this gives 15, capped at the duration in case
  // the end task runs late.
  return std::min(duration(), position_ + (RunLoop::main().now() - anchor_).count());
}

void StreamPlayer::start() {
  if (!isIdle()) return;
  error_.reset();
  position_ = 0;
  // State alone cannot tell a stale load apart: after start, stop, start it is WaitingForData
  // again, and only the number shows that the first load's callback is out of date.
  unsigned attempt = ++attempt_;
  asset_ = MediaAsset::create(url_);
  setState(State::WaitingForData);
  std::weak_ptr<StreamPlayer> weak = weak_from_this();
  asset_->loadValuesAsynchronously([weak, attempt] {
    auto p = weak.lock();
    if (p && p->attempt_ == attempt && p->state_ == State::WaitingForData) p->loaded();
  });
}

void StreamPlayer::loaded() {
  if (!asset_->isPlayable()) {
    error_ = asset_->error() ? *asset_->error()
                             : Error{kMediaErrorDomain, kMediaErrorNotPlayable, "the stream cannot be played"};
    setState(State::Failed);
    return;
  }
  anchor_ = RunLoop::main().now();
  std::weak_ptr<StreamPlayer> weak = weak_from_this();
  endTask_ = RunLoop::main().postAfter(Duration(duration()), [weak] {
    if (auto p = weak.lock()) p->reachedEnd();
  });
  setState(State::Playing);
}

void StreamPlayer::reachedEnd() {
  // The task has just run, so its id is dropped and cancelEnd() will not try to cancel it.
  endTask_ = 0;
  position_ = duration();
  setState(State::Stopped);
}

void StreamPlayer::pause() {
  if (state_ == State::Playing) {
    // Must come before the state changes, as progress() counts elapsed time only while Playing.
    position_ = progress();
    cancelEnd();
    setState(State::Paused);
  } else if (state_ == State::Paused) {
    anchor_ = RunLoop::main().now();
    std::weak_ptr<StreamPlayer> weak = weak_from_this();
    // Only the remainder is scheduled: a 60 second stream paused at 10 ends 50 seconds after
    // resuming.
    endTask_ = RunLoop::main().postAfter(Duration(std::max(0.0, duration() - position_)), [weak] {
      if (auto p = weak.lock()) p->reachedEnd();
    });
    setState(State::Playing);
  }
}

bool StreamPlayer::stop() {
  switch (state_) {
    case State::WaitingForData:
      ++attempt_;
      if (asset_) asset_->cancelLoading();
      setState(State::Stopped);
      return false;
    case State::Playing:
    case State::Paused:
      position_ = progress();
      cancelEnd();
      setState(State::Stopped);
      return true;
    default: return true;
  }
}

}  // namespace platform
