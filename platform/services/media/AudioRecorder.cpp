/*
 * Produces a recording when it is stopped: while it runs, only the start time is kept.
 * stopRecording() turns the elapsed time into a number of frames and fills them from a source
 * WAVE, repeated as needed, or with silence. The source path is shared by all recorders under a
 * mutex, but each one loads and converts the file at its start, so a later change of path does not
 * affect a running recording.
 */
#include "platform/services/media/AudioRecorder.h"

#include <cmath>
#include <mutex>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/services/media/AudioSession.h"

namespace platform {
namespace {

struct InputSource {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;
};
InputSource& inputSource() {
  static InputSource s;
  return s;
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create() { return std::shared_ptr<AudioRecorder>(new AudioRecorder()); }

AudioRecorder::~AudioRecorder() {
  // A recorder dropped while running still writes its file. A destructor cannot return the error,
  // so it is logged.
  if (running_) {
    if (auto err = stopRecording()) logError("AudioRecorder: " + err->message);
  }
}

void AudioRecorder::setInputSource(std::optional<std::filesystem::path> wav) {
  std::lock_guard lock(inputSource().mutex);
  inputSource().path = std::move(wav);
}

std::optional<Error> AudioRecorder::startRecording(const std::filesystem::path& file) {
  if (running_) return Error{kMediaErrorDomain, kMediaErrorWriteFailed, "already recording"};
  auto& session = AudioSession::shared();
  if (!session.isInputAvailable()) return Error{kMediaErrorDomain, kMediaErrorNoInput, "no audio input available"};
  format_ = AudioFormat{session.hardwareSampleRate(), session.inputChannelCount(), 16, false, "lpcm"};

  std::optional<std::filesystem::path> sourcePath;
  {
    // The lock covers just the copy of the path, so reading the file does not block
    // setInputSource().
    std::lock_guard lock(inputSource().mutex);
    sourcePath = inputSource().path;
  }
  source_.reset();
  if (sourcePath) {
    WavReadResult read = WavFile::read(*sourcePath);
    if (read.error) return read.error;
    source_ = WavFile::convert(*read.pcm, format_.sampleRate, format_.channels);
    // inputSample() and levels() divide by the source's length, so an empty source is treated as
    // none.
    if (source_->samples.empty()) source_.reset();
  }
  // The file exists (empty) from the start, as a queue recording into it would make it.
  if (!files::writeAtomically(file, WavFile::header(format_.sampleRate, format_.channels, 0))) {
    return Error{kMediaErrorDomain, kMediaErrorWriteFailed, "cannot write " + file.string()};
  }
  file_ = file;
  started_ = RunLoop::main().now();
  // Set last, so every earlier error return leaves the recorder stopped.
  running_ = true;
  return std::nullopt;
}

std::int16_t AudioRecorder::inputSample(std::size_t frame, int channel) const {
  if (!source_) return 0;
  // Wraps round: frame 250 of a 100-frame source reads frame 50.
  std::size_t at = frame % source_->frames();
  return source_->samples[at * static_cast<std::size_t>(format_.channels) + static_cast<std::size_t>(channel)];
}

std::optional<Error> AudioRecorder::stopRecording() {
  if (!running_) return std::nullopt;
  // Cleared before the write, so the destructor does not try again after a failure.
  running_ = false;
  PcmBuffer pcm;
  pcm.sampleRate = format_.sampleRate;
  pcm.channels = format_.channels;
  // 1.5 seconds at 8000 a second give 12000 frames. Rounding avoids losing one when the product
  // falls just short of a whole number.
  auto frames = static_cast<std::size_t>(std::llround(currentTimeAt(RunLoop::main().now()) * format_.sampleRate));
  pcm.samples.resize(frames * static_cast<std::size_t>(format_.channels));
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < format_.channels; ++c) {
      pcm.samples[f * static_cast<std::size_t>(format_.channels) + static_cast<std::size_t>(c)] = inputSample(f, c);
    }
  }
  return WavFile::write(file_, pcm);
}

double AudioRecorder::currentTime() const { return running_ ? currentTimeAt(RunLoop::main().now()) : 0; }

double AudioRecorder::currentTimeAt(TimePoint now) const { return std::max(0.0, (now - started_).count()); }

MeterLevels AudioRecorder::levels() const {
  if (!running_ || !source_) return {};
  // Follows the same repetition as the samples: 5 seconds into a 2-second source is metered at 1.
  double at = std::fmod(currentTime(), source_->duration());
  return WavFile::meter(*source_, at);
}

}  // namespace platform
