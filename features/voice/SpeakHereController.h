// The voice tab's recorder: records "the microphone" into a temporary file,
// plays the recording back, drives the level meter and the Record and Play
// buttons through audio interruptions and route changes, and after each
// recording converts it on its own queue into the 44.1 kHz stereo 16-bit
// WAV copy the tab mails. Owned by the voice tab; everything but the
// conversion runs on the main thread.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "features/voice/LevelMeterView.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/media/AudioFilePlayer.h"
#include "platform/services/media/AudioRecorder.h"
#include "platform/services/media/AudioSession.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

namespace zv {

inline const char* const kPlaybackQueueResumed = "playbackQueueResumed";

class SpeakHereController : public platform::AudioSessionDelegate,
                            public std::enable_shared_from_this<SpeakHereController> {
 public:
  static constexpr double kWavSampleRate = 44100;
  static constexpr int kWavChannels = 2;
  static constexpr const char* kRecordFileName = "recordedFile.caf";
  static constexpr const char* kConvertedFileName = "WavConverted.wav";

  enum class Conversion { None, Running, Finished, Failed };

  SpeakHereController();
  ~SpeakHereController() override;

  std::shared_ptr<platform::BarButtonItem> btn_record, btn_play, btn_send;
  std::shared_ptr<platform::Label> fileDescription;
  std::shared_ptr<LevelMeterView> lvlMeter_in;
  // The bar holding the buttons, redrawn when their titles or states change.
  std::weak_ptr<platform::Toolbar> toolbar;
  std::shared_ptr<platform::AudioRecorder> recorder;
  std::shared_ptr<platform::AudioFilePlayer> player;
  bool playbackWasInterrupted = false;
  bool playbackWasPaused = false;
  std::filesystem::path recordFilePath;
  // Empty while no conversion has started.
  std::filesystem::path convertedFilePath;

  // Once the outlets are connected: the audio session, observers, titles.
  void awakeFromNib();

  void record();
  void play();
  void stopRecord();
  void stopPlayQueue();
  void pausePlayQueue();
  void playbackQueueStopped();
  void playbackQueueResumed();
  // Starts converting the recording at path into the WAV copy; false when it could not start.
  bool exportAssetAsWaveFormat(const std::filesystem::path& path);
  // "(1 ch. lpcm @ 44100 Hz)".
  static std::string fileDescriptionForFormat(const platform::AudioFormat& format);
  void setFileDescriptionForFormat(const platform::AudioFormat& format, const std::string& name);

  Conversion conversion() const { return conversion_; }
  // done runs once the current conversion has ended (at once when none runs).
  void whenConverted(std::function<void(bool converted)> done);

  void beginInterruption() override;
  void endInterruption() override;

 private:
  void startAudioSession();
  void routeChanged(int reason);
  void conversionEnded(bool converted);
  void refreshButtons();
  void post(const char* name);

  platform::OperationQueue writerQueue_;
  Conversion conversion_ = Conversion::None;
  int conversionId_ = 0;
  std::vector<std::function<void(bool)>> waiting_;
  std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
};

}  // namespace zv
