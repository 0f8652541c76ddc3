// The app's audio session: category, activation, output route, the input
// (microphone) and the system music volume. The runner and tests drive the
// device side (interruptions, headphones, input availability); listeners
// hear of it through the delegate and NotificationCenter, on the main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

inline const char* const kAudioSessionCategoryAmbient = "Ambient";
inline const char* const kAudioSessionCategorySoloAmbient = "SoloAmbient";
inline const char* const kAudioSessionCategoryPlayback = "Playback";
inline const char* const kAudioSessionCategoryRecord = "Record";
inline const char* const kAudioSessionCategoryPlayAndRecord = "PlayAndRecord";

// userInfo {"began": bool}
inline const char* const kAudioSessionInterruptionNotification = "AudioSessionInterruption";
// userInfo {"reason": int (AudioRouteChangeReason), "route": text}
inline const char* const kAudioSessionRouteChangeNotification = "AudioSessionRouteChange";
// userInfo {"available": bool}
inline const char* const kAudioSessionInputAvailabilityNotification = "AudioSessionInputAvailability";

enum class AudioRouteChangeReason {
  NewDeviceAvailable = 1,
  OldDeviceUnavailable = 2,
  CategoryChange = 3,
  Override = 4
};

class AudioSessionDelegate {
 public:
  virtual ~AudioSessionDelegate() = default;
  virtual void beginInterruption() {}
  virtual void endInterruption() {}
};

class AudioSession {
 public:
  static AudioSession& shared();
  void reset();

  void setDelegate(std::weak_ptr<AudioSessionDelegate> d) { delegate_ = std::move(d); }
  // An unknown category is an error and changes nothing.
  std::optional<Error> setCategory(const std::string& category);
  const std::string& category() const { return category_; }
  std::optional<Error> setActive(bool active);
  bool isActive() const { return active_; }
  // Play-and-record output to the loudspeaker instead of the receiver.
  void overrideOutputToSpeaker(bool speaker);
  // "Headphones", "Speaker" or "Receiver".
  std::string currentRoute() const;

  bool isInputAvailable() const { return inputAvailable_; }
  double hardwareSampleRate() const { return sampleRate_; }
  int inputChannelCount() const { return inputChannels_; }
  void setHardwareFormat(double sampleRate, int inputChannels);

  // The system music volume, 0..1.
  double musicVolume() const { return volume_; }
  void setMusicVolume(double v);

  bool isInterrupted() const { return interrupted_; }

  // The device side, for the runner and tests.
  void beginInterruption();
  void endInterruption();
  void setInputAvailable(bool available);
  void plugHeadphones(bool withMicrophone);
  void unplugHeadphones();

 private:
  AudioSession() = default;
  void routeChanged(AudioRouteChangeReason reason);
  std::weak_ptr<AudioSessionDelegate> delegate_;
  std::string category_ = kAudioSessionCategorySoloAmbient;
  bool active_ = false;
  bool speakerOverride_ = false;
  bool headphones_ = false;
  bool headsetMicrophone_ = false;
  bool builtInInput_ = true;
  bool inputAvailable_ = true;
  double sampleRate_ = 44100;
  int inputChannels_ = 1;
  double volume_ = 1.0;
  bool interrupted_ = false;
};

}  // namespace platform
