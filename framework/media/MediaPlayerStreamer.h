// The one audio player the mini player and the grid home's remote controls
// share, so only one music stream plays at a time. It also remembers who
// watches the status of the item last prepared, so the next one to prepare
// an item can take that watch away.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "platform/services/media/AudioPlayer.h"
#include "platform/services/media/PlayerItem.h"

namespace zv {

// Whoever follows the status of the streamer's item.
class PlayerItemStatusObserver {
 public:
  virtual ~PlayerItemStatusObserver() = default;
  virtual void stopObservingItemStatus(const platform::PlayerItem* item) = 0;
};

class MediaPlayerStreamer {
 public:
  static constexpr int kStatePlaying = 5;
  static constexpr int kStatePaused = 9;

  static std::shared_ptr<MediaPlayerStreamer> sharedInstance();
  static std::shared_ptr<MediaPlayerStreamer> sharedInstanceWithURL(const std::string& url);
  // Forgets the shared streamer; the next request makes a new one.
  static void destroyStreamer();

  explicit MediaPlayerStreamer(std::string url) : url_(std::move(url)) {}

  // A play/pause toggle: plays after a pause of its own (state 9), pauses
  // otherwise.
  void pause();

  void addObserver(const std::shared_ptr<PlayerItemStatusObserver>& observer);
  // The remembered observer stops following the current item's status.
  void removeObserver();

  const std::shared_ptr<platform::AudioPlayer>& player() const { return player_; }
  void setPlayer(std::shared_ptr<platform::AudioPlayer> player) { player_ = std::move(player); }
  std::shared_ptr<platform::PlayerItem> playerItem() const;
  void setPlayerItem(std::shared_ptr<platform::PlayerItem> item);
  std::string url() const;
  void setUrl(std::string url);
  int state() const;
  void setState(int state);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<platform::AudioPlayer> player_;
  std::shared_ptr<platform::PlayerItem> playerItem_;
  std::string url_;
  int state_ = 0;
  std::weak_ptr<PlayerItemStatusObserver> observer_;
};

}  // namespace zv
