/*
 * Keeps one shared streamer behind a class-wide mutex, while a mutex in each streamer guards its
 * item, address, state and observer. Calls out to the player or the observer are made after the
 * lock is released, so they can come back into the streamer without deadlock.
 */
#include "framework/media/MediaPlayerStreamer.h"

namespace zv {
namespace {

std::mutex& streamerClassMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed: the mini player, itself held by a static, may still
// let its stream go while the program exits.
std::shared_ptr<MediaPlayerStreamer>& slot() {
  static auto* s = new std::shared_ptr<MediaPlayerStreamer>();
  return *s;
}

}  // namespace

std::shared_ptr<MediaPlayerStreamer> MediaPlayerStreamer::sharedInstance() { return sharedInstanceWithURL(""); }

// The address counts only when no streamer exists yet; later calls get the existing one unchanged.
std::shared_ptr<MediaPlayerStreamer> MediaPlayerStreamer::sharedInstanceWithURL(const std::string& url) {
  std::lock_guard lock(streamerClassMutex());
  if (!slot()) slot() = std::make_shared<MediaPlayerStreamer>(url);
  return slot();
}

void MediaPlayerStreamer::destroyStreamer() {
  std::shared_ptr<MediaPlayerStreamer> gone;
  {
    std::lock_guard lock(streamerClassMutex());
    // Emptying the slot under the lock lets the next request create a new streamer, even while
    // others still hold this one.
    gone = std::move(slot());
    slot().reset();
  }
  // The player stops with its last holder, outside the lock.
  if (gone && gone->player_) gone->player_->pause();
}

void MediaPlayerStreamer::pause() {
  std::unique_lock lock(mutex_);
  // The copy keeps the player alive once the lock is gone. This method is a toggle: called while
  // paused, it resumes.
  auto player = player_;
  if (state_ == kStatePaused) {
    state_ = kStatePlaying;
    lock.unlock();
    if (player) player->play();
  } else {
    state_ = kStatePaused;
    lock.unlock();
    if (player) player->pause();
  }
}

void MediaPlayerStreamer::addObserver(const std::shared_ptr<PlayerItemStatusObserver>& observer) {
  std::lock_guard lock(mutex_);
  observer_ = observer;
}

void MediaPlayerStreamer::removeObserver() {
  std::shared_ptr<PlayerItemStatusObserver> observer;
  std::shared_ptr<platform::PlayerItem> item;
  {
    std::lock_guard lock(mutex_);
    observer = observer_.lock();
    item = playerItem_;
  }
  // Acts on the item held now, so call it before setPlayerItem replaces that item.
  if (observer) observer->stopObservingItemStatus(item.get());
}

std::shared_ptr<platform::PlayerItem> MediaPlayerStreamer::playerItem() const {
  std::lock_guard lock(mutex_);
  return playerItem_;
}

void MediaPlayerStreamer::setPlayerItem(std::shared_ptr<platform::PlayerItem> item) {
  std::lock_guard lock(mutex_);
  playerItem_ = std::move(item);
}

std::string MediaPlayerStreamer::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

void MediaPlayerStreamer::setUrl(std::string url) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

int MediaPlayerStreamer::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void MediaPlayerStreamer::setState(int state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

}  // namespace zv
