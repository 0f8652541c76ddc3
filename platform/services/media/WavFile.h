// Reading and writing PCM WAVE files, and converting them between rates and
// channel counts. Recordings are written with it and players read their
// durations from it; the voice tab's WAV export converts with it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/media/MediaError.h"

namespace platform {

struct AudioFormat {
  double sampleRate = 44100;
  int channels = 2;
  int bitsPerSample = 16;
  bool isFloat = false;
  // The four-character format code ("lpcm" for linear PCM).
  std::string formatId = "lpcm";
  int bytesPerFrame() const { return channels * bitsPerSample / 8; }
  bool operator==(const AudioFormat&) const = default;
};

struct WavInfo {
  AudioFormat format;
  std::uint64_t dataBytes = 0;  // as far as the bytes at hand reach
  std::uint64_t dataOffset = 0;
  double duration() const;
};

// Interleaved 16-bit samples.
struct PcmBuffer {
  double sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double duration() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
};

// Sound levels in decibels below full scale (-160 is silence, 0 the loudest).
struct MeterLevels {
  double averagePower = -160;
  double peakPower = -160;
};

struct WavReadResult {
  std::optional<PcmBuffer> pcm;
  std::optional<WavInfo> info;
  std::optional<Error> error;
};

class WavFile {
 public:
  // The header of a WAVE file (PCM integer or 32-bit float). With wholeFile
  // the data size is what is present; otherwise (the first bytes of a
  // stream) it is what the header declares, 0xFFFFFFFF when unknown.
  static std::optional<WavInfo> inspect(const Data& bytes, bool wholeFile = true);
  // Header and samples, converted to 16-bit.
  static WavReadResult decode(const Data& bytes);
  static WavReadResult read(const std::filesystem::path& file);
  // A 16-bit PCM WAVE file of the buffer.
  static Data encode(const PcmBuffer& pcm);
  static std::optional<Error> write(const std::filesystem::path& file, const PcmBuffer& pcm);
  // Linear resampling; channels are averaged down or repeated up.
  static PcmBuffer convert(const PcmBuffer& pcm, double sampleRate, int channels);
  // Reads any supported WAVE file and writes it as 16-bit PCM in the given rate and channels.
  static std::optional<Error> convertFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                          double sampleRate, int channels);
  // Levels of the window of samples ending at the given time.
  static MeterLevels meter(const PcmBuffer& pcm, double atSeconds, double window = 0.1);
  // A 44-byte header announcing dataBytes of 16-bit PCM.
  static Data header(double sampleRate, int channels, std::uint64_t dataBytes);
};

}  // namespace platform
