/*
 * Switches between recording and playing, and turns each finished recording into a WAV copy in the
 * documents folder. awakeFromNib() has to run first, since it creates the recorder and player and
 * subscribes to the notifications. Playback changes are posted as notifications whose two handlers
 * set the buttons and the meter, so a tap, the end of the file, an interruption and a lost audio
 * device share one path. Conversion runs on the writer queue and reports through the main run
 * loop, where callers waiting in whenConverted() get their answer.
 */
#include "features/voice/SpeakHereController.h"

#include <cctype>
#include <cstdio>
#include <system_error>

#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/media/WavFile.h"

namespace zv {

namespace fs = std::filesystem;

SpeakHereController::SpeakHereController() {
  writerQueue_.setName("assetWriterQueue");
  // Conversions share one partial file and one target, so two running together would overwrite
  // each other.
  writerQueue_.setMaxConcurrentOperationCount(1);
}

SpeakHereController::~SpeakHereController() {
  platform::NotificationCenter::defaultCenter().removeObserver(observerToken_.get());
  // A conversion under way finishes writing before its files are let go.
  writerQueue_.waitUntilAllOperationsAreFinished();
  if (player) player->dispose();
  if (recorder && recorder->isRunning()) recorder->stopRecording();
}

void SpeakHereController::awakeFromNib() {
  recorder = platform::AudioRecorder::create();
  player = platform::AudioFilePlayer::create();
  startAudioSession();
  // Needs a shared_ptr to own the controller already; in the constructor weak_from_this() would be
  // empty and the callbacks below would do nothing.
  std::weak_ptr<SpeakHereController> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers here share one token, which lets the destructor remove them with a single call.
  center.addObserver(observerToken_, platform::kPlaybackQueueStoppedNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->playbackQueueStopped();
  });
  center.addObserver(observerToken_, kPlaybackQueueResumed, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->playbackQueueResumed();
  });
  center.addObserver(observerToken_, platform::kAudioSessionRouteChangeNotification,
                     [weak](const platform::Notification& n) {
                       if (auto self = weak.lock()) self->routeChanged(static_cast<int>(platform::intValue(n.userInfo, "reason")));
                     });
  center.addObserver(observerToken_, platform::kAudioSessionInputAvailabilityNotification,
                     [weak](const platform::Notification& n) {
                       auto self = weak.lock();
                       if (!self || !self->btn_record) return;
                       self->btn_record->enabled = platform::boolValue(n.userInfo.value("available", platform::Value()));
                       self->refreshButtons();
                     });
  platform::Color meter = platform::Color::rgba(0.39, 0.44, 0.57, 0.5);
  if (lvlMeter_in) {
    lvlMeter_in->backgroundColor = meter;
    lvlMeter_in->layer.borderColor = meter;
    lvlMeter_in->layer.borderWidth = 1;
  }
  if (btn_play) {
    // Nothing has been recorded yet, so there is nothing to play; stopRecord() enables the button.
    btn_play->enabled = false;
    btn_play->title = localizedString("Play");
  }
  playbackWasInterrupted = playbackWasPaused = false;
  if (btn_record) btn_record->title = localizedString("Record");
  if (btn_send) btn_send->title = localizedString("Send");
  refreshButtons();
}

void SpeakHereController::startAudioSession() {
  auto& session = platform::AudioSession::shared();
  session.setDelegate(weak_from_this());
  if (auto error = session.setCategory(platform::kAudioSessionCategoryPlayAndRecord))
    platform::logWarning("couldn't set audio category!");
  if (btn_record) btn_record->enabled = session.isInputAvailable();
  if (auto error = session.setActive(true)) platform::logWarning("AudioSessionSetActive (true) failed");
}

void SpeakHereController::refreshButtons() {
  if (auto bar = toolbar.lock()) bar->layoutIfNeeded();
}

void SpeakHereController::post(const char* name) { platform::NotificationCenter::defaultCenter().post(name, this); }

// The same button starts and stops. If the recorder cannot start, the method returns before
// touching buttons or meter, so the screen stays as it was.
void SpeakHereController::record() {
  if (recorder->isRunning()) {
    stopRecord();
    return;
  }
  recordFilePath = platform::AppFolders::tmp() / kRecordFileName;
  if (auto error = recorder->startRecording(recordFilePath)) {
    platform::logWarning("The recording could not start: " + error->message);
    return;
  }
  // Play is disabled while recording, just as playbackQueueResumed() disables Record while
  // playing.
  if (btn_play) btn_play->enabled = false;
  if (btn_record) btn_record->title = "Stop";
  setFileDescriptionForFormat(recorder->recordFormat(), "Recorded File");
  if (lvlMeter_in) {
    // The meter keeps this callback, so the recorder is captured weakly and default levels are
    // returned once it is gone.
    std::weak_ptr<platform::AudioRecorder> source = recorder;
    lvlMeter_in->setSource([source] {
      auto r = source.lock();
      return r ? r->levels() : platform::MeterLevels{};
    });
  }
  refreshButtons();
}

// The order matters: the recorder must finish with the file before the player prepares it and the
// conversion reads it, and the player lets go of the previous recording first.
void SpeakHereController::stopRecord() {
  if (lvlMeter_in) lvlMeter_in->setSource(nullptr);
  recorder->stopRecording();
  player->dispose();
  recordFilePath = platform::AppFolders::tmp() / kRecordFileName;
  player->prepare(recordFilePath);
  if (btn_record) btn_record->title = "Record";
  if (btn_play) btn_play->enabled = true;
  // Cleared first because exportAssetAsWaveFormat() sets it only when a conversion starts; a
  // refused file must not leave the former path behind.
  convertedFilePath.clear();
  exportAssetAsWaveFormat(recordFilePath);
  refreshButtons();
}

void SpeakHereController::play() {
  // A paused player still counts as running, so this case must be tested before the one below,
  // which would stop it instead of resuming.
  if (player->isRunning() && playbackWasPaused) {
    // An empty result means the player started. The pause flag is cleared only then, so after a
    // failed start the next tap tries to resume again.
    if (!player->start()) {
      playbackWasPaused = false;
      post(kPlaybackQueueResumed);
    }
    return;
  }
  if (player->isRunning()) {
    stopPlayQueue();
    return;
  }
  if (!player->start()) post(kPlaybackQueueResumed);
}

void SpeakHereController::stopPlayQueue() {
  player->stop();
  // A stopped player is no longer paused: the next Play starts it afresh.
  playbackWasPaused = false;
  if (lvlMeter_in) lvlMeter_in->setSource(nullptr);
  if (btn_record) btn_record->enabled = true;
  // Our player tells of its end only at the end of the file; a stopped queue tells too.
  post(platform::kPlaybackQueueStoppedNotification);
}

void SpeakHereController::pausePlayQueue() {
  player->pause();
  playbackWasPaused = true;
}

// Handles pauses as well as real stops, so it resets only the controls and the meter and leaves
// the player itself alone.
void SpeakHereController::playbackQueueStopped() {
  // Playback that ended (not merely paused by a route change) has no pause to resume.
  if (player && !player->isRunning()) playbackWasPaused = false;
  if (btn_play) btn_play->title = localizedString("Play");
  if (lvlMeter_in) lvlMeter_in->setSource(nullptr);
  if (btn_record) btn_record->enabled = true;
  refreshButtons();
}

void SpeakHereController::playbackQueueResumed() {
  if (btn_play) btn_play->title = localizedString("Stop");
  if (btn_record) btn_record->enabled = false;
  if (lvlMeter_in) {
    std::weak_ptr<platform::AudioFilePlayer> source = player;
    lvlMeter_in->setSource([source] {
      auto p = source.lock();
      return p ? p->levels() : platform::MeterLevels{};
    });
  }
  refreshButtons();
}

// True means only that a conversion was started; its outcome comes through whenConverted(). A path
// that is no regular file, or a file whose format is not PCM, is refused.
bool SpeakHereController::exportAssetAsWaveFormat(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  auto info = platform::WavFile::read(path);
  if (!info.pcm) return false;
  convertedFilePath = platform::AppFolders::documents() / kConvertedFileName;
  // Numbers the conversions so that only the newest one reports. If a second recording ends while
  // conversion 1 is running, the id becomes 2 and the result of 1 is dropped; those waiting are
  // answered when 2 ends.
  int id = ++conversionId_;
  conversion_ = Conversion::Running;
  fs::path from = path, to = convertedFilePath;
  std::weak_ptr<SpeakHereController> weak = weak_from_this();
  // The block works on copies of the paths and the id, because the members may already belong to a
  // later recording when it runs.
  writerQueue_.addOperationWithBlock([from, to, id, weak] {
    // Written beside the copy and renamed over it, so a reader never meets
    // a half-written file, and a failed copy leaves none.
    fs::path partial = to;
    partial += ".partial";
    bool converted = !platform::WavFile::convertFile(from, partial, kWavSampleRate, kWavChannels);
    std::error_code renameError;
    if (converted) fs::rename(partial, to, renameError);
    if (!converted || renameError) {
      converted = false;
      fs::remove(partial, renameError);
      fs::remove(to, renameError);
    }
    // Goes back to the main loop so that the conversion state and the waiting callbacks are not
    // touched from the writer queue.
    platform::RunLoop::main().post([weak, id, converted] {
      auto self = weak.lock();
      if (self && id == self->conversionId_) self->conversionEnded(converted);
    });
  });
  return true;
}

void SpeakHereController::conversionEnded(bool converted) {
  conversion_ = converted ? Conversion::Finished : Conversion::Failed;
  if (!converted) platform::logWarning("The recording could not be converted to WAV");
  // The list is moved out before the calls, so a callback that starts another conversion and waits
  // for it adds to a fresh list, not to the one being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(converted);
}

// Calls back at once unless a conversion is running. Any state other than Finished then gives
// false, so false covers more than a failed conversion.
void SpeakHereController::whenConverted(std::function<void(bool)> done) {
  if (conversion_ == Conversion::Running) {
    waiting_.push_back(std::move(done));
    return;
  }
  done(conversion_ == Conversion::Finished);
}

std::string SpeakHereController::fileDescriptionForFormat(const platform::AudioFormat& format) {
  // What a listener knows a recording by: its channels and its rate; the
  // codec's four-character code means nothing to them.
  std::string channels = format.channels == 1   ? localizedString("Mono")
                         : format.channels == 2 ? localizedString("Stereo")
                                                : std::to_string(format.channels) + " " + localizedString("channels");
  char rate[32];
  // %g drops trailing zeros: 44100 becomes "44.1" and 8000 becomes "8", so a one-channel recording
  // reads "Mono, 44.1 kHz" where the words are untranslated.
  std::snprintf(rate, sizeof rate, "%g", format.sampleRate / 1000);
  return channels + ", " + rate + " kHz";
}

void SpeakHereController::setFileDescriptionForFormat(const platform::AudioFormat& format, const std::string&) {
  if (fileDescription) fileDescription->text = fileDescriptionForFormat(format);
}

// A recording is ended for good and converted, while playback is only marked so that
// endInterruption() can start it again.
void SpeakHereController::beginInterruption() {
  if (recorder && recorder->isRunning()) {
    stopRecord();
  } else if (player && player->isRunning()) {
    post(platform::kPlaybackQueueStoppedNotification);
    playbackWasInterrupted = true;
  }
}

void SpeakHereController::endInterruption() {
  if (!playbackWasInterrupted) return;
  if (!player->start()) post(kPlaybackQueueResumed);
  playbackWasInterrupted = false;
}

void SpeakHereController::routeChanged(int reason) {
  // Left out first because any other reason reaches the last line and ends a running recording.
  if (reason == static_cast<int>(platform::AudioRouteChangeReason::CategoryChange)) return;
  if (reason == static_cast<int>(platform::AudioRouteChangeReason::OldDeviceUnavailable) && player &&
      player->isRunning()) {
    // Pausing comes before the notification: the handler then finds the player still running and
    // keeps playbackWasPaused, so the next Play resumes.
    pausePlayQueue();
    post(platform::kPlaybackQueueStoppedNotification);
  }
  if (recorder && recorder->isRunning()) stopRecord();
}

}  // namespace zv
