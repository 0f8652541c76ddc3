// Records "the microphone" into a 16-bit PCM WAVE file at the session's
// hardware rate and input channels, on the run loop's clock. The sound is
// silence, or the WAVE file the runner or a test names as the input; the
// file written on stop holds exactly the time that passed.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/WavFile.h"

namespace platform {

class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  static std::shared_ptr<AudioRecorder> create();
  // A running recording is finished and written.
  ~AudioRecorder();

  // The sound every recorder hears (looped); nullopt: silence.
  static void setInputSource(std::optional<std::filesystem::path> wav);

  // Replaces any file at the path. Fails without an audio input, or when the
  // input source cannot be read.
  std::optional<Error> startRecording(const std::filesystem::path& file);
  std::optional<Error> stopRecording();
  bool isRunning() const { return running_; }
  AudioFormat recordFormat() const { return format_; }
  double currentTime() const;
  MeterLevels levels() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  AudioRecorder() = default;
  std::int16_t inputSample(std::size_t frame, int channel) const;
  double currentTimeAt(TimePoint now) const;
  std::filesystem::path file_;
  AudioFormat format_{44100, 1, 16, false, "lpcm"};
  std::optional<PcmBuffer> source_;
  bool running_ = false;
  TimePoint started_{};
};

}  // namespace platform
