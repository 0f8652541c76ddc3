/*
 * Computes playback time from the run loop's clock instead of counting it up: the item stores a
 * position, and the time since anchor_ multiplied by the rate is added while it advances. Each
 * change of rate, item, position or item status therefore renews the anchor and calls
 * reschedule(), which replaces the end task and starts or stops the observers' timers. Rate and
 * item changes first call settle(), so the time already played is kept.
 */
#include "platform/services/media/AudioPlayer.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/media/AudioSession.h"

namespace platform {

std::shared_ptr<AudioPlayer> AudioPlayer::create(std::shared_ptr<PlayerItem> item) {
  auto player = std::shared_ptr<AudioPlayer>(new AudioPlayer());
  // The shared_ptr has to own the player by now, because setting the item uses weak_from_this(),
  // which would otherwise give an empty pointer.
  player->replaceCurrentItemWithPlayerItem(std::move(item));
  player->interruptionObserver_ = std::make_shared<int>(0);
  std::weak_ptr<AudioPlayer> weak = player;
  NotificationCenter::defaultCenter().addObserver(player->interruptionObserver_, kAudioSessionInterruptionNotification,
                                                  [weak](const Notification& n) {
                                                    auto p = weak.lock();
                                                    if (p && boolValue(n.userInfo, "began")) p->pause();
                                                  });
  return player;
}

AudioPlayer::~AudioPlayer() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  for (auto& [token, observer] : timeObservers_)
    if (observer.timer) observer.timer->invalidate();
}

bool AudioPlayer::isAdvancing() const {
  // A positive rate alone does not move the time: until the item is ready the player just waits.
  return rate_ > 0 && item_ && item_->status() == PlayerItem::Status::ReadyToPlay;
}

double AudioPlayer::currentTime() const {
  if (!item_) return 0;
  if (!isAdvancing()) return item_->position_;
  double elapsed = (RunLoop::main().now() - anchor_).count() * rate_;
  return std::min(item_->asset()->duration(), item_->position_ + elapsed);
}

// Has to run before rate_ or item_ changes, since currentTime() works from both.
void AudioPlayer::settle() {
  if (item_) item_->position_ = currentTime();
  anchor_ = RunLoop::main().now();
}

void AudioPlayer::reschedule() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
  followTimeObservers();
  if (!isAdvancing()) return;
  double remaining = std::max(0.0, item_->asset()->duration() - item_->position_);
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  // Clock time, not media time: 3 seconds left at rate 2 end after 1.5. The isAdvancing() check
  // above rules out dividing by zero.
  endTask_ = RunLoop::main().postAfter(Duration(remaining / rate_), [weak] {
    if (auto p = weak.lock()) p->reachedEnd();
  });
}

void AudioPlayer::reachedEnd() {
  endTask_ = 0;
  if (!item_) return;
  // Keeps the finished item alive and named as sender, even if a listener to the rate change
  // replaces the current item.
  auto item = item_;
  item->position_ = item->asset()->duration();
  rate_ = 0;
  followTimeObservers();
  NotificationCenter::defaultCenter().post(kAudioPlayerRateDidChangeNotification, this);
  NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, item.get());
}

void AudioPlayer::observeItem() {
  itemObserver_ = std::make_shared<int>(0);
  if (!item_) return;
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  NotificationCenter::defaultCenter().addObserver(
      itemObserver_, kPlayerItemStatusDidChangeNotification,
      [weak](const Notification&) {
        if (auto p = weak.lock()) p->itemStatusChanged();
      },
      item_.get());
}

void AudioPlayer::itemStatusChanged() {
  // Time spent waiting for the item must not count as played. Without a new anchor, an item that
  // became ready 2 seconds after play() would begin at 2.
  anchor_ = RunLoop::main().now();
  reschedule();
}

void AudioPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  if (item == item_) return;
  // The outgoing item keeps the position it reached.
  settle();
  item_ = std::move(item);
  anchor_ = RunLoop::main().now();
  observeItem();
  reschedule();
  NotificationCenter::defaultCenter().post(kAudioPlayerCurrentItemDidChangeNotification, this);
}

void AudioPlayer::setRate(double rate) {
  // Negative rates count as 0, and setting the rate already in force posts nothing.
  rate = std::max(0.0, rate);
  if (rate == rate_) return;
  settle();
  rate_ = rate;
  reschedule();
  NotificationCenter::defaultCenter().post(kAudioPlayerRateDidChangeNotification, this);
}

void AudioPlayer::seekToTime(double seconds) {
  if (!item_) return;
  // While the duration is unknown the limit is 0, so a seek lands at the start.
  double limit = item_->duration().value_or(0);
  item_->position_ = std::clamp(seconds, 0.0, limit);
  anchor_ = RunLoop::main().now();
  reschedule();
}

int AudioPlayer::addPeriodicTimeObserver(Duration interval, std::function<void(double)> fn) {
  int token = nextToken_++;
  timeObservers_[token] = TimeObserver{interval, std::move(fn), nullptr};
  followTimeObservers();
  return token;
}

void AudioPlayer::followTimeObservers() {
  const bool moving = isAdvancing();
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  for (auto& [token, observer] : timeObservers_) {
    // A timer that already runs is left alone, so a seek during playback does not restart its
    // interval.
    if (moving && !observer.timer) {
      observer.timer = Timer::scheduledTimer(observer.interval, true, [weak, token = token](Timer&) {
        auto p = weak.lock();
        if (!p || !p->isAdvancing()) return;
        // Looked up by token on each tick, because the observer may have been removed since the
        // timer was made.
        auto it = p->timeObservers_.find(token);
        if (it == p->timeObservers_.end()) return;
        // A copy: the observer may remove itself while it runs.
        auto fn = it->second.fn;
        fn(p->currentTime());
      });
    } else if (!moving && observer.timer) {
      observer.timer->invalidate();
      observer.timer.reset();
    }
  }
}

void AudioPlayer::removeTimeObserver(int token) {
  auto it = timeObservers_.find(token);
  if (it == timeObservers_.end()) return;
  if (it->second.timer) it->second.timer->invalidate();
  timeObservers_.erase(it);
}

}  // namespace platform
