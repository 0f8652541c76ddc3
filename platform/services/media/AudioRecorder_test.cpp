/*
 * Drives the recorder against a manual clock, so a recording lasts exactly as long as the test
 * advances the clock, and frame counts can be checked exactly. Each test starts a recording, moves
 * the clock, ends the recording and reads the result back with WavFile, except where starting must
 * fail. The input source and the AudioSession are shared by all recorders, so the tests that
 * change them do so before startRecording. Calls that return an optional Error succeed when it is
 * empty, hence ASSERT_FALSE on success.
 */
#include "platform/services/media/AudioRecorder.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/services/media/AudioSession.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Needs the session's default format and no input source, so settings from another test must not
// still be in force here.
TEST(AudioRecorder, RecordsSilenceForExactlyTheTimeThatPassed) {
  auto recorder = AudioRecorder::create();
  fs::path file = AppFolders::tmp() / "recordedFile.caf";
  ASSERT_FALSE(recorder->startRecording(file));
  EXPECT_TRUE(recorder->isRunning());
  EXPECT_TRUE(files::exists(file));
  EXPECT_EQ(recorder->recordFormat(), (AudioFormat{44100, 1, 16, false, "lpcm"}));
  zvtest::manualClock()->advance(2.5s);
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.5);
  EXPECT_EQ(recorder->levels().averagePower, -160);
  ASSERT_FALSE(recorder->stopRecording());
  EXPECT_FALSE(recorder->isRunning());

  WavReadResult r = WavFile::read(file);
  ASSERT_FALSE(r.error);
  // 2.5 s at 44100 frames a second is 110250 frames.
  EXPECT_EQ(r.pcm->frames(), 110250u);
  EXPECT_EQ(r.pcm->channels, 1);
  for (auto s : r.pcm->samples) ASSERT_EQ(s, 0);
}

TEST(AudioRecorder, RecordsTheGivenInputLoopedAtTheHardwareFormat) {
  fs::path input = AppFolders::tmp() / "voice.wav";
  PcmBuffer voice{8000, 1, {}};
  // Alternating samples of 8000 and -8000 are about a quarter of 16-bit full scale, near -12 dB,
  // which leaves the -30 bound below ample room for resampling losses.
  for (int i = 0; i < 8000; ++i) voice.samples.push_back(static_cast<std::int16_t>(i % 2 ? 8000 : -8000));
  ASSERT_FALSE(WavFile::write(input, voice));
  AudioRecorder::setInputSource(input);
  AudioSession::shared().setHardwareFormat(16000, 2);

  auto recorder = AudioRecorder::create();
  fs::path file = AppFolders::tmp() / "recordedFile.caf";
  ASSERT_FALSE(recorder->startRecording(file));
  zvtest::manualClock()->advance(2.25s);  // longer than the one-second input
  EXPECT_GT(recorder->levels().averagePower, -30);
  ASSERT_FALSE(recorder->stopRecording());
  WavReadResult r = WavFile::read(file);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.info->format.sampleRate, 16000);
  EXPECT_EQ(r.pcm->channels, 2);
  EXPECT_EQ(r.pcm->frames(), 36000u);
  int nonZero = 0;
  // Index 32000 is 16000 frames of two channels, one second in. The one-second input has run out
  // there, so without looping the rest would be zeros.
  for (std::size_t i = 32000; i < r.pcm->samples.size(); ++i) nonZero += r.pcm->samples[i] != 0;
  EXPECT_GT(nonZero, 1000);  // the input came round again after its first second
}

TEST(AudioRecorder, RecordingConvertsToTheExportFormat) {
  AudioSession::shared().setHardwareFormat(48000, 1);
  auto recorder = AudioRecorder::create();
  fs::path recording = AppFolders::tmp() / "recordedFile.caf";
  fs::path wav = AppFolders::documents() / "WavConverted.wav";
  // The longer recording comes first: if any of its three seconds survived in either file, the
  // duration check of 1.0 would fail.
  for (double seconds : {3.0, 1.0}) {  // a second recording replaces the first
    ASSERT_FALSE(recorder->startRecording(recording));
    zvtest::manualClock()->advance(Duration(seconds));
    ASSERT_FALSE(recorder->stopRecording());
    ASSERT_FALSE(WavFile::convertFile(recording, wav, 44100, 2));
  }
  WavReadResult r = WavFile::read(wav);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.info->format, (AudioFormat{44100, 2, 16, false, "lpcm"}));
  EXPECT_NEAR(r.info->duration(), 1.0, 1e-3);
}

TEST(AudioRecorder, RefusesWithoutAnInputOrWithAnUnreadableSource) {
  AudioSession::shared().setInputAvailable(false);
  auto recorder = AudioRecorder::create();
  auto err = recorder->startRecording(AppFolders::tmp() / "r.caf");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, kMediaErrorNoInput);
  EXPECT_FALSE(recorder->isRunning());

  // With the input back, the missing source file is the one reason left for startRecording to
  // fail.
  AudioSession::shared().setInputAvailable(true);
  AudioRecorder::setInputSource(AppFolders::tmp() / "missing.wav");
  EXPECT_TRUE(recorder->startRecording(AppFolders::tmp() / "r.caf"));
}

// The recorder variable is the only owner here, so leaving the inner block runs the destructor
// without a call to stopRecording.
TEST(AudioRecorder, RecorderThatGoesAwayWhileRunningStillWritesItsFile) {
  fs::path file = AppFolders::tmp() / "r.caf";
  {
    auto recorder = AudioRecorder::create();
    ASSERT_FALSE(recorder->startRecording(file));
    zvtest::manualClock()->advance(1s);
  }
  EXPECT_NEAR(WavFile::read(file).info->duration(), 1.0, 1e-6);
}

}  // namespace
}  // namespace platform
