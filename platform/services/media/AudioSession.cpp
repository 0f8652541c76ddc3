/*
 * Keeps one process-wide session and turns changes on the device side into state changes followed
 * by notifications. Setters store the new state first and post afterwards, so a listener that asks
 * for the route or the interruption state sees the new value. Repeating a state usually posts
 * nothing. Input availability is derived from two microphones, the built-in one and the headset's,
 * and is recomputed in setInputAvailable.
 */
#include "platform/services/media/AudioSession.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

// Assigns over the same object, so references from shared() stay valid. The delegate is dropped as
// well, and no notification goes out.
void AudioSession::reset() { *this = AudioSession(); }

std::optional<Error> AudioSession::setCategory(const std::string& category) {
  for (const char* known :
       {kAudioSessionCategoryAmbient, kAudioSessionCategorySoloAmbient, kAudioSessionCategoryPlayback,
        kAudioSessionCategoryRecord, kAudioSessionCategoryPlayAndRecord}) {
    if (category == known) {
      // Setting the current category again succeeds without a notification. A real change posts
      // even when the route text stays the same, as from Ambient to Playback.
      if (category_ != category) {
        category_ = category;
        routeChanged(AudioRouteChangeReason::CategoryChange);
      }
      return std::nullopt;
    }
  }
  return Error{"AudioSession", 1, "unknown audio session category \"" + category + "\""};
}

std::optional<Error> AudioSession::setActive(bool active) {
  // Only activation is refused during an interruption; deactivating still works.
  if (active && interrupted_) return Error{"AudioSession", 2, "the session is interrupted"};
  active_ = active;
  return std::nullopt;
}

void AudioSession::overrideOutputToSpeaker(bool speaker) {
  if (speakerOverride_ == speaker) return;
  speakerOverride_ = speaker;
  routeChanged(AudioRouteChangeReason::Override);
}

std::string AudioSession::currentRoute() const {
  // Headphones win over both the category and the speaker override. The override matters only for
  // play-and-record, where it turns "Receiver" into "Speaker".
  if (headphones_) return "Headphones";
  if (category_ == kAudioSessionCategoryPlayAndRecord && !speakerOverride_) return "Receiver";
  return "Speaker";
}

void AudioSession::setHardwareFormat(double sampleRate, int inputChannels) {
  if (sampleRate > 0) sampleRate_ = sampleRate;
  if (inputChannels > 0) inputChannels_ = inputChannels;
}

void AudioSession::setMusicVolume(double v) { volume_ = std::clamp(v, 0.0, 1.0); }

void AudioSession::beginInterruption() {
  if (interrupted_) return;
  // Both flags change before the delegate hears of it, so a delegate that calls setActive(true)
  // from the callback gets an error.
  interrupted_ = true;
  active_ = false;
  if (auto d = delegate_.lock()) d->beginInterruption();
  NotificationCenter::defaultCenter().post(kAudioSessionInterruptionNotification, this, Value{{"began", true}});
}

void AudioSession::endInterruption() {
  if (!interrupted_) return;
  // The session stays inactive after the interruption; the app has to call setActive(true) itself.
  interrupted_ = false;
  if (auto d = delegate_.lock()) d->endInterruption();
  NotificationCenter::defaultCenter().post(kAudioSessionInterruptionNotification, this, Value{{"began", false}});
}

void AudioSession::setInputAvailable(bool available) {
  builtInInput_ = available;
  // Turning the built-in input off posts nothing while a headset microphone keeps input available.
  bool now = builtInInput_ || headsetMicrophone_;
  if (now == inputAvailable_) return;
  inputAvailable_ = now;
  NotificationCenter::defaultCenter().post(kAudioSessionInputAvailabilityNotification, this,
                                           Value{{"available", inputAvailable_}});
}

void AudioSession::plugHeadphones(bool withMicrophone) {
  headphones_ = true;
  headsetMicrophone_ = withMicrophone;
  routeChanged(AudioRouteChangeReason::NewDeviceAvailable);
  // Passing the unchanged built-in flag makes setInputAvailable recompute with the headset's
  // microphone. Observers therefore hear of the route first and of the input second, if the input
  // changed at all.
  setInputAvailable(builtInInput_);
}

void AudioSession::unplugHeadphones() {
  if (!headphones_) return;
  headphones_ = false;
  headsetMicrophone_ = false;
  routeChanged(AudioRouteChangeReason::OldDeviceUnavailable);
  setInputAvailable(builtInInput_);
}

void AudioSession::routeChanged(AudioRouteChangeReason reason) {
  NotificationCenter::defaultCenter().post(kAudioSessionRouteChangeNotification, this,
                                           Value{{"reason", static_cast<int>(reason)}, {"route", currentRoute()}});
}

}  // namespace platform
