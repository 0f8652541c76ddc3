// Plays one PlayerItem at a time on the run loop's clock: play, pause, rate,
// seek, current time and periodic time observers. At the item's end it
// pauses and posts kPlayerItemDidPlayToEndTime, and an audio interruption
// (a call) pauses it. Rate and item changes post notifications (sender: the
// player) so holders can follow them.
#pragma once
#include <functional>
#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/services/media/PlayerItem.h"

namespace platform {

class Timer;

inline const char* const kAudioPlayerRateDidChangeNotification = "AudioPlayerRateDidChange";
inline const char* const kAudioPlayerCurrentItemDidChangeNotification = "AudioPlayerCurrentItemDidChange";

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  static std::shared_ptr<AudioPlayer> create(std::shared_ptr<PlayerItem> item = nullptr);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  double volume = 1.0;

  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);

  // A rate above 0 plays once the item is ready; 0 pauses.
  void play() { setRate(1.0); }
  void pause() { setRate(0.0); }
  void setRate(double rate);
  double rate() const { return rate_; }

  // Seconds into the current item.
  double currentTime() const;
  // Clamped to the item's length.
  void seekToTime(double seconds);

  // fn(current time) every interval while playing; the token removes it.
  // Its timer runs only while the time moves: a paused or stopped player
  // wakes nobody.
  int addPeriodicTimeObserver(Duration interval, std::function<void(double)> fn);
  void removeTimeObserver(int token);

 private:
  AudioPlayer() = default;
  bool isAdvancing() const;
  void settle();  // folds the running time into the item's position
  void reschedule();
  void itemStatusChanged();
  void reachedEnd();
  void observeItem();
  struct TimeObserver {
    Duration interval;
    std::function<void(double)> fn;
    std::shared_ptr<Timer> timer;  // null while the time stands
  };
  // Starts the observers' timers when the time starts moving, stops them when it stops.
  void followTimeObservers();

  std::shared_ptr<PlayerItem> item_;
  double rate_ = 0;
  TimePoint anchor_{};
  TaskId endTask_ = 0;
  std::shared_ptr<int> itemObserver_;
  std::map<int, TimeObserver> timeObservers_;
  std::shared_ptr<int> interruptionObserver_;
  int nextToken_ = 1;
};

}  // namespace platform
