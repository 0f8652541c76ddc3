/*
 * Builds WAVE files byte by byte and checks what WavFile makes of them, so the reader is tested
 * against input its own encoder did not produce. rawWav assembles the chunks, and the decoding and
 * refusal tests feed its output to WavFile::decode. The other tests start from a PcmBuffer and
 * cover encoding, durations, a trip through the disk, conversion and metering. They share no state
 * but the documents folder, which the file test writes to.
 */
#include "platform/services/media/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/AppFolders.h"

namespace platform {
namespace {

// A WAVE file with a raw fmt chunk and data bytes.
Data rawWav(std::uint16_t tag, int channels, int rate, int bits, const Data& data, bool extensible = false) {
  // WAVE numbers are little-endian: the low byte goes out first, so 8000 (0x1F40) becomes 40 1F 00
  // 00.
  auto put32 = [](Data& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o += static_cast<char>(v >> (8 * i));
  };
  auto put16 = [](Data& o, std::uint16_t v) {
    o += static_cast<char>(v & 0xFF);
    o += static_cast<char>(v >> 8);
  };
  Data fmt;
  put16(fmt, extensible ? 0xFFFE : tag);
  put16(fmt, static_cast<std::uint16_t>(channels));
  put32(fmt, static_cast<std::uint32_t>(rate));
  put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
  put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
  put16(fmt, static_cast<std::uint16_t>(bits));
  // The extension is 22 bytes long: valid bits (2), channel mask (4) and a 16-byte sub-format
  // whose first two bytes carry the real tag. The fmt chunk grows from 16 to 40 bytes, and a
  // reader has to look past 0xFFFE to find the tag.
  if (extensible) {
    put16(fmt, 22);
    put16(fmt, static_cast<std::uint16_t>(bits));
    put32(fmt, 0);
    put16(fmt, tag);
    fmt += Data(14, '\0');
  }
  Data out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes. With a 16-byte fmt chunk and 4 data bytes it
  // is 4 + 24 + 14 + 12 = 54, in a file of 62 bytes.
  put32(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + 6 + 8 + data.size()));
  out += "WAVEfmt ";
  put32(out, static_cast<std::uint32_t>(fmt.size()));
  out += fmt;
  out += "LIST";  // an unrelated chunk to skip
  // The size says 5 but 6 bytes follow, because chunks are padded to an even length. A reader that
  // ignores the padding looks for the data chunk one byte early.
  put32(out, 5);
  out += Data("abcde\0", 6);
  out += "data";
  put32(out, static_cast<std::uint32_t>(data.size()));
  out += data;
  return out;
}

TEST(WavFile, DecodesEverySampleFormatToSixteenBit) {
  // 8-bit samples are unsigned around 128, so 0xFF gives (255 - 128) * 256 = 32512. Wider integers
  // keep their top 16 bits. Floats scale by 32767: 0.5 gives 16384 after rounding, and -1.0 gives
  // -32767 rather than -32768.
  struct Case {
    const char* name;
    Data wav;
    std::vector<std::int16_t> expected;
  } cases[] = {
      {"8-bit", rawWav(1, 1, 8000, 8, Data("\x80\xFF\x00", 3)), {0, 32512, -32768}},
      {"16-bit", rawWav(1, 2, 8000, 16, Data("\x01\x00\xFF\xFF", 4)), {1, -1}},
      {"24-bit", rawWav(1, 1, 8000, 24, Data("\x00\x00\x80\xFF\xFF\x7F", 6)), {-32768, 32767}},
      {"32-bit", rawWav(1, 1, 8000, 32, Data("\x00\x00\x00\x40", 4)), {16384}},
      {"float", rawWav(3, 1, 8000, 32, Data("\x00\x00\x00\x3F\x00\x00\x80\xBF", 8)), {16384, -32767}},
      {"extensible", rawWav(1, 1, 8000, 16, Data("\x10\x00", 2), true), {16}},
  };
  for (const auto& c : cases) {
    WavReadResult r = WavFile::decode(c.wav);
    ASSERT_FALSE(r.error) << c.name << ": " << r.error->message;
    EXPECT_EQ(r.pcm->samples, c.expected) << c.name;
  }
}

TEST(WavFile, RefusesWhatIsNotPcmWave) {
  Data good = rawWav(1, 1, 8000, 16, Data(4, '\0'));
  Data badAlign = good;
  // Byte 32 is 12 bytes of RIFF header, 8 of chunk header and 12 into fmt. One 16-bit channel
  // needs an alignment of 2, so 7 contradicts the other fields.
  badAlign[32] = 7;  // block align
  const Data cases[] = {
      "",
      "RIFF",
      Data("RIFF\0\0\0\0WAVX", 12),
      rawWav(2, 1, 8000, 16, Data(4, '\0')),  // ADPCM
      rawWav(1, 0, 8000, 16, ""),
      rawWav(1, 1, 8000, 12, Data(4, '\0')),
      badAlign,
      good.substr(0, 30),  // cut inside the fmt chunk
  };
  for (const auto& bytes : cases) {
    WavReadResult r = WavFile::decode(bytes);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, kMediaErrorUnsupportedFormat);
  }
}

TEST(WavFile, DurationComesFromTheHeaderEvenForAPrefix) {
  // Three seconds at 8000 frames a second in stereo make 96000 data bytes. The 100-byte prefix
  // holds 56 of them after the 44-byte header: 14 frames, or 0.00175 seconds when taken as a whole
  // file.
  PcmBuffer pcm{8000, 2, std::vector<std::int16_t>(8000 * 2 * 3, 5)};
  Data wav = WavFile::encode(pcm);
  EXPECT_DOUBLE_EQ(WavFile::inspect(wav)->duration(), 3.0);
  EXPECT_DOUBLE_EQ(WavFile::inspect(wav.substr(0, 100), false)->duration(), 3.0);
  EXPECT_LT(WavFile::inspect(wav.substr(0, 100), true)->duration(), 0.01);
}

TEST(WavFile, WritesAndReadsBackAFile) {
  PcmBuffer pcm{22050, 1, {0, 1000, -1000, 32767, -32768}};
  fs::path file = AppFolders::documents() / "x.wav";
  ASSERT_FALSE(WavFile::write(file, pcm));
  WavReadResult r = WavFile::read(file);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.pcm->samples, pcm.samples);
  EXPECT_EQ(r.info->format, (AudioFormat{22050, 1, 16, false, "lpcm"}));
  EXPECT_EQ(WavFile::read(AppFolders::documents() / "absent.wav").error->code, kMediaErrorFileNotFound);
}

TEST(WavFile, ConvertsRateAndChannels) {
  PcmBuffer mono{22050, 1, {}};
  // A repeating ramp of 0, 100, up to 9900: neighbouring samples differ, so interpolated frames
  // can be told from copied ones.
  for (int i = 0; i < 22050; ++i) mono.samples.push_back(static_cast<std::int16_t>(i % 100 * 100));
  PcmBuffer stereo = WavFile::convert(mono, 44100, 2);
  EXPECT_EQ(stereo.frames(), 44100u);
  EXPECT_NEAR(stereo.duration(), 1.0, 1e-9);
  EXPECT_EQ(stereo.samples[0], stereo.samples[1]);
  EXPECT_EQ(stereo.samples[4], mono.samples[1]);  // frame 2 of the output is frame 1 of the input
  EXPECT_EQ(stereo.samples[2], (mono.samples[0] + mono.samples[1]) / 2);  // halfway between

  // Two frames of two channels: (100 + 300) / 2 = 200 and (-100 - 300) / 2 = -200. The rate stays
  // the same, so only the mixing is at work.
  PcmBuffer two{8000, 2, {100, 300, -100, -300}};
  PcmBuffer down = WavFile::convert(two, 8000, 1);
  EXPECT_EQ(down.samples, (std::vector<std::int16_t>{200, -200}));
}

TEST(WavFile, MeterReadsSilenceAndFullScale) {
  PcmBuffer silence{8000, 1, std::vector<std::int16_t>(8000, 0)};
  // The logarithm of zero has no finite value, so silence must come out as the floor of -160.
  EXPECT_EQ(WavFile::meter(silence, 0.5).averagePower, -160);
  PcmBuffer loud{8000, 1, {}};
  // Each sample is at full scale with alternating sign, so average and peak both come to about 0
  // dB; averaging signed values would cancel them out.
  for (int i = 0; i < 8000; ++i) loud.samples.push_back(i % 2 ? 32767 : -32768);
  MeterLevels l = WavFile::meter(loud, 0.5);
  EXPECT_NEAR(l.peakPower, 0, 0.01);
  EXPECT_NEAR(l.averagePower, 0, 0.01);
}

}  // namespace
}  // namespace platform
