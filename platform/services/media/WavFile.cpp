/*
 * Converts between WAVE bytes and 16-bit sample buffers, and resamples and meters such buffers.
 * Reading goes from file to bytes to inspect(), which validates the chunks and locates the
 * samples, and then to decode(), which reduces every accepted sample format to 16 bits. Writing
 * puts a fixed PCM header in front of the samples. The methods share no state, and decode() leans
 * on the limits that inspect() enforces for its widths and channel counts.
 */
#include "platform/services/media/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/AppFolders.h"

namespace platform {
namespace {

// Goes through unsigned char so that a byte of 0x80 or more is not sign-extended over the higher
// ones. The caller makes sure that four bytes are there.
std::uint32_t le32(const Data& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const Data& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void put32(Data& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(Data& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

Error mediaError(int code, const std::string& message) { return Error{kMediaErrorDomain, code, message}; }

}  // namespace

double WavInfo::duration() const {
  int frameBytes = format.bytesPerFrame();
  if (frameBytes <= 0 || format.sampleRate <= 0) return 0;
  // The integer division drops an incomplete last frame. For 16-bit stereo at 44100 Hz, 176400
  // bytes make 44100 frames, or 1 second.
  return static_cast<double>(dataBytes / static_cast<std::uint64_t>(frameBytes)) / format.sampleRate;
}

// Walks the chunks until it meets the data, so the format chunk has to come first. Bytes that end
// before the data chunk's header give nullopt, even when what is there is well formed.
std::optional<WavInfo> WavFile::inspect(const Data& bytes, bool wholeFile) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  std::optional<AudioFormat> format;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    std::uint64_t size = le32(bytes, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
      std::uint16_t tag = le16(bytes, body);
      AudioFormat f;
      f.channels = le16(bytes, body + 2);
      f.sampleRate = le32(bytes, body + 4);
      f.bitsPerSample = le16(bytes, body + 14);
      std::uint16_t blockAlign = le16(bytes, body + 12);
      // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format GUID.
      if (tag == 0xFFFE && size >= 40 && body + 26 <= bytes.size()) tag = le16(bytes, body + 24);
      if (tag == 3) {
        f.isFloat = true;
        if (f.bitsPerSample != 32) return std::nullopt;
      } else if (tag != 1) {
        return std::nullopt;
      }
      if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1 || f.sampleRate > 768000) return std::nullopt;
      if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) {
        return std::nullopt;
      }
      // Samples are later stepped through by a width taken from the format alone, so a header
      // whose frame size disagrees is refused.
      if (blockAlign != f.bytesPerFrame()) return std::nullopt;
      format = f;
    } else if (id == "data") {
      if (!format) return std::nullopt;
      WavInfo info;
      info.format = *format;
      info.dataOffset = body;
      // Cannot go below zero: the loop condition guarantees that the chunk's eight header bytes
      // are present.
      std::uint64_t present = bytes.size() - body;
      // The start of a stream announces bytes that have not arrived yet.
      info.dataBytes = wholeFile ? std::min(size, present) : size;
      return info;
    }
    // Chunks start at even offsets, and the pad byte is not part of the size: a 5 byte body takes
    // up 6 bytes.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

WavReadResult WavFile::decode(const Data& bytes) {
  WavReadResult result;
  auto info = inspect(bytes, true);
  if (!info) {
    result.error = mediaError(kMediaErrorUnsupportedFormat, "not a PCM WAVE file");
    return result;
  }
  result.info = info;
  const AudioFormat& f = info->format;
  PcmBuffer pcm;
  pcm.sampleRate = f.sampleRate;
  pcm.channels = f.channels;
  std::size_t width = static_cast<std::size_t>(f.bitsPerSample / 8);
  // The width is never zero, since inspect() lets through only 8, 16, 24 and 32 bits.
  std::size_t count = static_cast<std::size_t>(info->dataBytes) / width;
  // Keeps whole frames only: 7 stereo samples become 6.
  count -= count % static_cast<std::size_t>(f.channels);
  pcm.samples.resize(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + info->dataOffset);
  for (std::size_t i = 0; i < count; ++i, p += width) {
    std::int32_t v = 0;
    if (f.isFloat) {
      float x;
      std::uint32_t raw = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
      std::memcpy(&x, &raw, 4);
      // NaN would pass through the clamp and has no integer value to round to; infinities are
      // silenced here as well.
      if (!std::isfinite(x)) x = 0;
      v = static_cast<std::int32_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
    } else if (width == 1) {
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      v = (static_cast<std::int32_t>(p[0]) - 128) << 8;
    } else if (width == 2) {
      v = static_cast<std::int16_t>(p[0] | p[1] << 8);
    } else if (width == 3) {
      // The three bytes go into the top of the word so that their sign bit lands on bit 31; the
      // shift then brings down the upper 16 bits with the sign. Bytes 00 00 80 give -32768.
      v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                    static_cast<std::uint32_t>(p[2]) << 24) >>
          16;
    } else {
      v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24) >>
          16;
    }
    pcm.samples[i] = static_cast<std::int16_t>(v);
  }
  result.pcm = std::move(pcm);
  return result;
}

WavReadResult WavFile::read(const std::filesystem::path& file) {
  auto bytes = files::read(file);
  if (!bytes) {
    WavReadResult r;
    r.error = mediaError(kMediaErrorFileNotFound, "cannot read " + file.string());
    return r;
  }
  return decode(*bytes);
}

Data WavFile::header(double sampleRate, int channels, std::uint64_t dataBytes) {
  auto rate = static_cast<std::uint32_t>(std::lround(sampleRate));
  // Leaves room for the 36 added below, so the RIFF size still fits in 32 bits when the data is
  // too long to be described.
  auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
  Data out = "RIFF";
  // The 36 are the header bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's own header.
  put32(out, 36 + data);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(channels));
  put32(out, rate);
  // Bytes per second at two bytes a sample: 44100 Hz stereo gives 176400.
  put32(out, rate * static_cast<std::uint32_t>(channels) * 2);
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, data);
  return out;
}

Data WavFile::encode(const PcmBuffer& pcm) {
  Data out = header(pcm.sampleRate, pcm.channels, pcm.samples.size() * 2);
  out.reserve(out.size() + pcm.samples.size() * 2);
  for (std::int16_t s : pcm.samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::optional<Error> WavFile::write(const std::filesystem::path& file, const PcmBuffer& pcm) {
  if (!files::writeAtomically(file, encode(pcm)))
    return mediaError(kMediaErrorWriteFailed, "cannot write " + file.string());
  return std::nullopt;
}

// Resamples by linear interpolation between neighbouring frames. Empty input or a rate or channel
// count that is not positive yields a buffer without samples that still carries the requested
// format.
PcmBuffer WavFile::convert(const PcmBuffer& in, double sampleRate, int channels) {
  PcmBuffer out;
  out.sampleRate = sampleRate;
  out.channels = channels;
  std::size_t inFrames = in.frames();
  if (inFrames == 0 || in.sampleRate <= 0 || sampleRate <= 0 || channels <= 0) return out;
  auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) * sampleRate / in.sampleRate));
  out.samples.resize(outFrames * static_cast<std::size_t>(channels));
  // One frame of the input, mixed to the output's channels.
  auto frameAt = [&](std::size_t f, int c) -> double {
    const std::int16_t* frame = &in.samples[f * static_cast<std::size_t>(in.channels)];
    if (in.channels == channels) return frame[c];
    if (channels < in.channels) {
      double sum = 0;
      int n = 0;
      // Input channels are dealt out in turn and averaged: from 4 to 2, output 0 mixes inputs 0
      // and 2. Stereo to mono averages both.
      for (int k = c; k < in.channels; k += channels, ++n) sum += frame[k];
      return n ? sum / n : 0;
    }
    // Going up, the input channels repeat in order, so mono is copied to every output channel.
    return frame[c % in.channels];
  };
  double step = in.sampleRate / sampleRate;
  for (std::size_t f = 0; f < outFrames; ++f) {
    // From 8000 to 16000 Hz the step is 0.5, so output frame 3 sits at 1.5 and takes half each of
    // input frames 1 and 2.
    double pos = static_cast<double>(f) * step;
    // Past the last input frame both indices name that frame, so the end is held instead of read
    // beyond.
    auto i0 = std::min(static_cast<std::size_t>(pos), inFrames - 1);
    std::size_t i1 = std::min(i0 + 1, inFrames - 1);
    double t = pos - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      double v = frameAt(i0, c) * (1 - t) + frameAt(i1, c) * t;
      out.samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
  }
  return out;
}

// Measures the window that ends at the given time, pooling all channels. At 8000 Hz, time 1 and
// window 0.5 cover frames 4000 to 7999; near the start the window is cut short, and at time 0 the
// default levels come back.
MeterLevels WavFile::meter(const PcmBuffer& pcm, double atSeconds, double window) {
  MeterLevels levels;
  std::size_t frames = pcm.frames();
  if (frames == 0 || pcm.sampleRate <= 0) return levels;
  auto end = static_cast<std::size_t>(std::clamp(atSeconds * pcm.sampleRate, 0.0, static_cast<double>(frames)));
  auto span = static_cast<std::size_t>(std::max(1.0, window * pcm.sampleRate));
  std::size_t begin = end > span ? end - span : 0;
  if (end <= begin) return levels;
  double sumSquares = 0, peak = 0;
  auto channels = static_cast<std::size_t>(pcm.channels);
  for (std::size_t i = begin * channels; i < end * channels; ++i) {
    // Dividing by 32768 maps the lowest sample, -32768, to exactly 1, which is 0 dB.
    double v = std::abs(pcm.samples[i] / 32768.0);
    sumSquares += v * v;
    peak = std::max(peak, v);
  }
  double rms = std::sqrt(sumSquares / static_cast<double>((end - begin) * channels));
  // Silence has no logarithm, so it is given the floor of -160 dB. A level of 0.5 comes to about
  // -6 dB.
  auto db = [](double x) { return x > 1e-8 ? std::max(-160.0, 20 * std::log10(x)) : -160.0; };
  levels.averagePower = db(rms);
  levels.peakPower = db(peak);
  return levels;
}

std::optional<Error> WavFile::convertFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                          double sampleRate, int channels) {
  WavReadResult in = read(from);
  if (in.error) return in.error;
  // The samples can be dereferenced because decode() fills them whenever it reports no error.
  return write(to, convert(*in.pcm, sampleRate, channels));
}

}  // namespace platform
