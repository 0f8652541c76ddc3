/*
 * Plays a film without decoding it: playback is a position, an anchor time and one timer on the
 * main run loop. prepareToPlay loads a MediaAsset, loaded turns the result into a load state or an
 * error, and play starts the clock. Playback that runs out, fails or is ended with Done leaves
 * through finish, which posts the notification. A mutex-guarded list of weak pointers lets
 * livePlayers find the players without owning them.
 */
#include "platform/services/media/MoviePlayer.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/AudioSession.h"
#include "platform/ui/Label.h"

namespace platform {
namespace {

std::mutex& liveMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<MoviePlayer>>& live() {
  static std::vector<std::weak_ptr<MoviePlayer>> v;
  return v;
}

}  // namespace

std::shared_ptr<MoviePlayer> MoviePlayer::create(std::string contentURL) {
  auto player = std::shared_ptr<MoviePlayer>(new MoviePlayer(std::move(contentURL)));
  player->interruptionObserver_ = std::make_shared<int>(0);
  std::weak_ptr<MoviePlayer> weak = player;
  // The callback holds the player weakly, so being registered does not keep it alive. Only the
  // start of an interruption acts; playback does not resume by itself when it is over.
  NotificationCenter::defaultCenter().addObserver(player->interruptionObserver_, kAudioSessionInterruptionNotification,
                                                  [weak](const Notification& n) {
                                                    auto p = weak.lock();
                                                    if (p && boolValue(n.userInfo, "began")) p->pause();
                                                  });
  std::lock_guard lock(liveMutex());
  // Each creation sweeps out players that are gone, so the list does not grow without end. Erasing
  // keeps the order of the rest, oldest first.
  std::erase_if(live(), [](const auto& w) { return w.expired(); });
  live().push_back(player);
  return player;
}

MoviePlayer::~MoviePlayer() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  if (asset_) asset_->cancelLoading();
}

std::vector<std::shared_ptr<MoviePlayer>> MoviePlayer::livePlayers() {
  std::lock_guard lock(liveMutex());
  std::vector<std::shared_ptr<MoviePlayer>> out;
  for (const auto& w : live()) {
    if (auto p = w.lock()) out.push_back(p);
  }
  return out;
}

std::shared_ptr<View> MoviePlayer::view() {
  if (!view_) {
    view_ = std::make_shared<View>(Rect(0, 0, 320, 240));
    view_->backgroundColor = Color::black();
    auto name = std::make_shared<Label>(Rect(0, 0, 320, 240));
    // The label shows what follows the last slash: "/res/a.mp4" gives "a.mp4".
    auto slash = url_.find_last_of('/');
    name->text = slash == std::string::npos ? url_ : url_.substr(slash + 1);
    name->textColor = Color::gray();
    name->textAlignment = TextAlignment::Center;
    name->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
    view_->addSubview(name);
  }
  return view_;
}

void MoviePlayer::setFullscreen(bool fullscreen, bool) {
  if (fullscreen == fullscreen_) return;
  fullscreen_ = fullscreen;
  if (!fullscreen) NotificationCenter::defaultCenter().post(kMoviePlayerDidExitFullscreenNotification, this);
}

void MoviePlayer::prepareToPlay() {
  // The asset is made once, so further calls neither reload nor notify again.
  if (asset_) return;
  asset_ = MediaAsset::create(url_);
  std::weak_ptr<MoviePlayer> weak = weak_from_this();
  asset_->loadValuesAsynchronously([weak] {
    if (auto p = weak.lock()) p->loaded();
  });
}

void MoviePlayer::loaded() {
  // Covers both a failed load and one that succeeded with media marked unplayable; the latter has
  // no error of its own, hence the fallback.
  if (!asset_->isPlayable()) {
    finish(
        MovieFinishReason::PlaybackError,
        asset_->error() ? *asset_->error() : Error{kMediaErrorDomain, kMediaErrorNotPlayable, "cannot play " + url_});
    return;
  }
  if (!asset_->isDecodable()) {
    // Bytes came, but no film: playing them would show its name for as long
    // as a film lasts and end as if it had played.
    finish(MovieFinishReason::PlaybackError,
           Error{kMediaErrorDomain, kMediaErrorUnsupportedFormat, "cannot decode " + url_});
    return;
  }
  // Set before posting, because duration() gives 0 until the load state is known. Observers run
  // before the autoplay check, so they can still change shouldAutoplay.
  loadState_ = kMovieLoadStatePlayable | kMovieLoadStatePlaythroughOK;
  NotificationCenter::defaultCenter().post(kMoviePlayerLoadStateDidChangeNotification, this);
  if (shouldAutoplay || playRequested_) play();
}

double MoviePlayer::currentPlaybackTime() const {
  if (playbackState_ != MoviePlaybackState::Playing) return position_;
  // The position where play last began plus the time since: resumed at 4 and running for 3 seconds
  // gives 7, capped at the duration.
  return std::min(duration(), position_ + (RunLoop::main().now() - anchor_).count());
}

void MoviePlayer::scheduleEnd() {
  if (endTask_) RunLoop::main().cancel(endTask_);
  std::weak_ptr<MoviePlayer> weak = weak_from_this();
  // Waits for what remains: 10 seconds long at position 4 ends in 6.
  endTask_ = RunLoop::main().postAfter(Duration(std::max(0.0, duration() - position_)), [weak] {
    auto p = weak.lock();
    if (!p) return;
    // The task is already running, so its id is cleared before finish would cancel it. The
    // position is left at the end, which makes the next play start over.
    p->endTask_ = 0;
    p->position_ = p->duration();
    p->finish(MovieFinishReason::PlaybackEnded);
  });
}

void MoviePlayer::play() {
  // Not loaded yet: the wish is remembered, and loaded calls play again even without autoplay.
  if (!loadState_) {
    playRequested_ = true;
    prepareToPlay();
    return;
  }
  if (playbackState_ == MoviePlaybackState::Playing) return;
  if (position_ >= duration()) position_ = 0;
  anchor_ = RunLoop::main().now();
  playbackState_ = MoviePlaybackState::Playing;
  scheduleEnd();
}

void MoviePlayer::pause() {
  playRequested_ = false;
  if (playbackState_ != MoviePlaybackState::Playing) return;
  // Must come before the state changes, since currentPlaybackTime counts the running time only
  // while Playing.
  position_ = currentPlaybackTime();
  playbackState_ = MoviePlaybackState::Paused;
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
}

void MoviePlayer::stop() {
  playRequested_ = false;
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
  position_ = 0;
  playbackState_ = MoviePlaybackState::Stopped;
}

void MoviePlayer::userTappedDone() {
  auto self = shared_from_this();  // observers may let go of the player
  stop();
  setFullscreen(false);
  finish(MovieFinishReason::UserExited);
}

void MoviePlayer::finish(MovieFinishReason reason, std::optional<Error> error) {
  if (endTask_) RunLoop::main().cancel(endTask_);
  endTask_ = 0;
  // Timer and state are settled before posting, so an observer sees a stopped player and may start
  // it again.
  playbackState_ = MoviePlaybackState::Stopped;
  Value info{{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int>(reason)}};
  if (error) info["error"] = error->message;
  NotificationCenter::defaultCenter().post(kMoviePlayerPlaybackDidFinishNotification, this, info);
}

}  // namespace platform
