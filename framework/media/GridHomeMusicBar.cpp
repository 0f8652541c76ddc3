/*
 * Places the mini player's bar for the grid home and plays the shell's shared play list when a
 * remote-control button is pressed. Podcast lists go through playMusicAtIndex, which replaces the
 * shared StreamPlayer; music lists go through playerItemDidReachEnd, loadMusicWithURL and
 * prepareToPlayAsset, which hand a new item to MediaPlayerStreamer. Both routes read
 * masterDataOfMusic and write selectedIndexOfMusic on the shell, so the next step starts from that
 * index. On the music route, item notifications close the loop: a ready item starts the player and
 * the end of a track loads the next one.
 */
#include "framework/media/GridHomeMusicBar.h"

#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/services/media/StreamPlayer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

// Upside-down portrait counts as portrait here, so callers add statusBarUpsideDown to tell the two
// apart.
bool tabletInPortrait() {
  return platform::Screen::main().isPad() && platform::Device::isPortrait(platform::Device::orientation());
}
bool statusBarUpsideDown() { return platform::Device::orientation() == platform::InterfaceOrientation::PortraitUpsideDown; }

// The changes run before this returns, so the callers' lambdas may capture their locals by
// reference.
void animateBar(const std::function<void()>& changes) {
  platform::View::beginAnimations(GridHomeMusicBar::kAnimationName);
  platform::View::setAnimationDuration(GridHomeMusicBar::kAnimationDuration);
  changes();
  platform::View::commitAnimations();
}

// Tracks of the shared list: the podcast form holds sections, the first
// of them the tracks; the music form is the tracks themselves.
const platform::Value* podcastTracks(const platform::Value& list) {
  // The result points into the caller's list and is good only until that list is replaced or
  // destroyed. A music list, whose first element is an object, gives null.
  if (!list.is_array() || list.empty() || !list[0].is_array()) return nullptr;
  return &list[0];
}

}  // namespace

// --- the mini player's bar

void GridHomeMusicBar::startMiniPlayer(const platform::Value& settings) {
  // Tab id 0 stands for no music tab, and a setting of "0" or "" leaves the mini player unmade.
  if (musicControllerTabId < 1 || platform::stringValue(settings, "MusicOnFront") != "1") return;
  auto home = homeView.lock();
  if (!home) return;
  std::string address = LittleMediaPlayer::musicListAddress(musicControllerTabId);
  platform::Rect h = home->frame();
  // The bar's top lies yPositionOfMusicBar above the home's bottom edge: a home 480 high and an
  // offset of 45 give y = 435. If the shared player already exists, it takes the new frame and
  // loads the list again.
  auto player = LittleMediaPlayer::sharedInstanceWithURL(
      address, platform::Rect(h.x(), h.height() - yPositionOfMusicBar, h.width(), LittleMediaPlayer::kBarHeight),
      true);
  // playListArrived reads this offset to place the bar on a tablet held in portrait, so it has to
  // match the home's.
  player->yPositionOfMusicBar = yPositionOfMusicBar;
}

void GridHomeMusicBar::placeMiniPlayerBar() {
  auto player = LittleMediaPlayer::sharedInstance();
  auto home = homeView.lock();
  // The mini player's playListArrived sets this flag; while it is unset the bar stays where it is.
  if (!player || !home || !platform::UserDefaults::standard().boolForKey(kMusicOnFrontKey)) return;
  auto bar = player->view();
  platform::Rect f = bar->frame();
  // Upside down on a tablet the offset counts from the top, so 45 stays 45; upright, a home 1004
  // high gives 1004 - 45 = 959.
  double y = tabletInPortrait() && statusBarUpsideDown() ? yPositionOfMusicBar
                                                         : home->frame().height() - yPositionOfMusicBar;
  platform::Rect target(f.x(), y, f.width(), LittleMediaPlayer::kBarHeight);
  animateBar([&] { bar->setFrame(target); });
  // playListArrived puts the bar back at viewFrame before sliding it in, so an old value here
  // would undo this move when a list comes later.
  player->viewFrame = target;
  player->yPositionOfMusicBar = yPositionOfMusicBar;
}

void GridHomeMusicBar::adjustLittleMediaPlayerFrame(const std::shared_ptr<platform::View>& containerView) {
  auto player = LittleMediaPlayer::sharedInstance();
  auto home = homeView.lock();
  if (!player || !home) return;
  auto bar = player->view();
  platform::Rect f = bar->frame();
  if (!tabletInPortrait()) {
    // On a phone, or a tablet in landscape, the bar's top goes to the home's bottom edge, so the
    // whole bar lies below the home.
    animateBar([&] { bar->setFrame(platform::Rect(f.x(), home->frame().height(), f.width(), LittleMediaPlayer::kBarHeight)); });
    return;
  }
  if (containerView) {
    platform::Rect h = home->frame();
    containerView->setFrame(platform::Rect(h.x(), statusBarUpsideDown() ? 20 : h.y(), h.width(), h.height()));
  }
  double windowHeight = platform::Screen::main().bounds().height();
  // A bar that is not in a window has no window to measure, so the screen's height is used for it.
  if (auto window = bar->window()) windowHeight = window->frame().height();
  double y = statusBarUpsideDown() ? 0 : windowHeight - 20;
  animateBar([&] { bar->setFrame(platform::Rect(f.x(), y, f.width(), f.height())); });
}

// --- remote control

void GridHomeMusicBar::becomeRemoteControlReceiver() {
  auto& app = platform::Application::shared();
  app.beginReceivingRemoteControlEvents();
  // weak_from_this is empty unless a shared_ptr owns this object, which is why it is made through
  // create().
  app.setRemoteControlReceiver(weak_from_this());
}

void GridHomeMusicBar::remoteControlReceivedWithEvent(platform::RemoteControlEvent event) {
  auto shell = appDelegate();
  // Without a list the buttons end here, and neither the index nor a player is touched.
  if (!shell || !shell->masterDataOfMusic.is_array() || shell->masterDataOfMusic.empty()) return;
  using E = platform::RemoteControlEvent;
  if (shell->podcastMusicPlayerList) {
    auto stream = platform::StreamPlayer::shared();
    switch (event) {
      case E::Play:
        if (stream) stream->start();
        break;
      case E::Pause:
      case E::TogglePlayPause:
        // pause() on a paused stream resumes it, so the toggle event needs no look at the state.
        if (stream) stream->pause();
        break;
      case E::Stop:
        if (stream) stream->stop();
        break;
      case E::NextTrack: playMusicAtIndex(shell->selectedIndexOfMusic + 1); break;
      case E::PreviousTrack: playMusicAtIndex(shell->selectedIndexOfMusic - 1); break;
    }
    return;
  }
  switch (event) {
    case E::Play:
    case E::Pause:
    case E::Stop:
    case E::TogglePlayPause: MediaPlayerStreamer::sharedInstance()->pause(); break;
    case E::NextTrack: playerItemDidReachEnd(); break;
    case E::PreviousTrack:
      // The advance adds one back.
      shell->selectedIndexOfMusic -= 2;
      playerItemDidReachEnd();
      break;
  }
}

// --- podcast lists

void GridHomeMusicBar::playMusicAtIndex(int index) {
  auto shell = appDelegate();
  if (!shell) return;
  const platform::Value* tracks = podcastTracks(shell->masterDataOfMusic);
  if (!tracks || tracks->empty()) return;
  // An index past either end falls back to the first track: in a list of three, both 3 and -1 give
  // 0. The sign is tested first because the cast would turn a negative index into a huge one.
  std::size_t at = index >= 0 && static_cast<std::size_t>(index) < tracks->size() ? static_cast<std::size_t>(index) : 0;
  // The list stands at the track taken, so the next step starts from it.
  shell->selectedIndexOfMusic = static_cast<int>(at);
  std::string audio = platform::stringValue((*tracks)[at], "audio");
  // A track without an address leaves the current stream as it was, though the selection has
  // already moved to that track.
  if (audio.empty()) return;
  // The old stream has to go first, because createStreamerWithURLString refuses an address the
  // active stream already has. This is how Previous on the first track starts it over.
  destroyStreamer();
  if (createStreamerWithURLString(audio)) platform::StreamPlayer::shared()->start();
}

void GridHomeMusicBar::destroyStreamer() {
  if (!platform::StreamPlayer::isSharedActive()) return;
  // A stream still being reached calls its start off at the first request
  // and reports stopped at the second: never more than two.
  if (auto stream = platform::StreamPlayer::shared(); stream && !stream->stop()) stream->stop();
  platform::StreamPlayer::destroyShared();
}

bool GridHomeMusicBar::createStreamerWithURLString(const std::string& text) {
  if (platform::StreamPlayer::isSharedActive())
    if (auto stream = platform::StreamPlayer::shared(); stream && stream->url() == text) return false;
  platform::StreamPlayer::createShared(platform::encodeIllegalCharacters(text));
  return true;
}

// --- music lists

void GridHomeMusicBar::playerItemDidReachEnd() {
  auto shell = appDelegate();
  if (!shell || !shell->masterDataOfMusic.is_array()) return;
  const auto& list = shell->masterDataOfMusic;
  int index = shell->selectedIndexOfMusic + 1;
  // The cast turns a negative index into a huge number, so one comparison catches both ends.
  // Previous on track 0 arrives as 0 - 2 + 1 = -1 and becomes 0; it does not wrap round to the
  // last track.
  if (static_cast<unsigned>(index) >= list.size()) index = 0;
  shell->selectedIndexOfMusic = index;
  if (list.empty() || static_cast<std::size_t>(index) >= list.size()) return;
  loadMusicWithURL(platform::stringValue(list[static_cast<std::size_t>(index)], "previewUrl"));
}

void GridHomeMusicBar::loadMusicWithURL(const std::string& text) {
  std::string escaped = platform::encodeIllegalCharacters(text);
  auto parsed = platform::Url::parse(escaped);
  // Left before pendingAsset_ is touched, so a load already under way carries on.
  if (!parsed || parsed->scheme.empty()) return;
  auto asset = platform::MediaAsset::create(escaped);
  pendingAsset_ = asset;
  std::weak_ptr<GridHomeMusicBar> weak = weak_from_this();
  // The bar holds the loading track; the completion only looks it up, so a
  // bar that goes (or a newer track) lets the load end with it.
  std::weak_ptr<platform::MediaAsset> loading = asset;
  asset->loadValuesAsynchronously([weak, loading] {
    auto self = weak.lock();
    auto asset = loading.lock();
    // If track 2 is asked for while track 1 loads, the completion of track 1 finds another
    // pendingAsset_ and does nothing.
    if (self && asset && self->pendingAsset_ == asset) self->prepareToPlayAsset(asset, {"tracks", "playable"});
  });
}

void GridHomeMusicBar::prepareToPlayAsset(const std::shared_ptr<platform::MediaAsset>& asset,
                                          const std::vector<std::string>& keys) {
  // The asset argument must not be pendingAsset_ itself, since it is a reference and this reset
  // would empty it; the load's completion passes a pointer of its own.
  pendingAsset_.reset();
  // Both keys load together here: a failed load fails each.
  if (!keys.empty() && asset->status() == platform::MediaAsset::Status::Failed) {
    assetFailedToPrepareForPlayback(PlaybackFailure::from(asset->error().value_or(platform::Error{})));
    return;
  }
  if (!asset->isPlayable()) {
    assetFailedToPrepareForPlayback(PlaybackFailure::unplayable());
    return;
  }
  auto streamer = MediaPlayerStreamer::sharedInstance();
  // The old item's observers go before the new item is set, or the end of the old track could
  // still advance the list.
  if (streamer->playerItem()) {
    streamer->removeObserver();
    itemEndToken_.reset();
  }
  auto item = platform::PlayerItem::create(asset);
  streamer->setPlayerItem(item);
  streamer->addObserver(shared_from_this());
  std::weak_ptr<GridHomeMusicBar> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Only the token's lifetime matters, not the number in it: resetting it ends the registration.
  itemStatusToken_ = std::make_shared<int>(0);
  observedItem_ = item.get();
  center.addObserver(
      itemStatusToken_, platform::kPlayerItemStatusDidChangeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->itemStatusChanged();
      },
      item.get());
  itemEndToken_ = std::make_shared<int>(0);
  center.addObserver(
      itemEndToken_, platform::kPlayerItemDidPlayToEndTimeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->playerItemDidReachEnd();
      },
      item.get());
  itemStatusChanged();  // the initial value
  // The player's own changes (item, metadata, rate) mean nothing to the home.
  if (!streamer->player()) streamer->setPlayer(platform::AudioPlayer::create(item));
  if (streamer->player()->currentItem() != item) streamer->player()->replaceCurrentItemWithPlayerItem(item);
}

void GridHomeMusicBar::stopObservingItemStatus(const platform::PlayerItem* item) {
  // Null means whichever item is observed. A call about another item is ignored, so it cannot end
  // the present registration.
  if (item && item != observedItem_) return;
  itemStatusToken_.reset();
  observedItem_ = nullptr;
}

void GridHomeMusicBar::itemStatusChanged() {
  auto streamer = MediaPlayerStreamer::sharedInstance();
  auto item = streamer->playerItem();
  // The mini player puts its items into the same streamer, and their status is not this object's
  // to act on.
  if (!item || item.get() != observedItem_) return;
  if (item->status() == platform::PlayerItem::Status::Failed) {
    assetFailedToPrepareForPlayback(PlaybackFailure::from(item->error().value_or(platform::Error{})));
  } else if (item->status() == platform::PlayerItem::Status::ReadyToPlay) {
    if (auto player = streamer->player()) player->play();
  }
}

// Only tells the user: the index stays at the failed track and no other track is tried.
void GridHomeMusicBar::assetFailedToPrepareForPlayback(const PlaybackFailure& failure) {
  auto alert = std::make_shared<platform::AlertView>(failure.description, failure.failureReason, nullptr, "OK");
  alert->show();
}

}  // namespace zv
