// The voice tab as a user meets it: Record, Play and Send on its bar,
// interruptions and unplugged headphones on the device side, the WAV copy
// that is mailed, and the files it leaves behind.
#include <gtest/gtest.h>

#include "features/voice/SpeakHereController.h"
#include "features/voice/VoiceRecordingViewController.h"
#include "features/voice/VoiceScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/AppFolders.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/media/AudioRecorder.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/media/WavFile.h"
#include "platform/services/system/Device.h"
#include "testing/Golden.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

// Must match the "tab_id" given in openVoice, or the screen would ask for a feed that SetUp did
// not write.
constexpr long long kVoiceTab = 5;

// Gives each test a feed for the voice tab and helpers that work through the bar's button titles.
// The recorder is set by openVoice, so recordFor and buttons may only be used after it.
class VoiceTab : public zvtest::FeatureTabs {
 protected:
  VoiceTab() : FeatureTabs("voicetest", VoiceScreens::registerScreens) {}

  void SetUp() override {
    FeatureTabs::SetUp();
    // The first test looks for this subject and address in the mail it opens.
    writeFeed("voice_recording", kVoiceTab,
              Value::array({Value{{"description", "Leave the band a message."},
                                  {"subject", "Voice message"},
                                  {"email", "band@example.com"}}}));
  }

  // Keeps a shared pointer to the tab's recorder so tests can read its state directly; when the
  // tab does not open, the earlier value stays.
  std::shared_ptr<VoiceRecordingViewController> openVoice() {
    auto tab = open<VoiceRecordingViewController>(
        Value{{"ViewController", "VoiceRecordingViewController"}, {"TabLabel", "Voice"}, {"tab_id", "5"}});
    if (tab) recorder = tab->controller;
    return tab;
  }
  // Record tapped, seconds pass, Stop tapped, and the WAV copy written.
  void recordFor(double seconds) {
    ASSERT_TRUE(driver.tap("Record"));
    advance(seconds);
    // Stop is the Record button under its other title, so this tap also shows that recording had
    // begun.
    ASSERT_TRUE(driver.tap("Stop"));
    // Waits for the conversion to end, whether Finished or Failed; a test that needs a good copy
    // checks that itself. A failed ASSERT in here leaves only this helper, and the calling test
    // goes on.
    ASSERT_TRUE(runUntil([&] { return recorder->conversion() != SpeakHereController::Conversion::Running; }));
  }
  // (Record title, enabled) and (Play title, enabled) as the bar shows them.
  std::string buttons() const {
    // Before any recording this gives "Record | Play (off)", so one string comparison covers both
    // titles and both states.
    auto describe = [](const platform::BarButtonItem& b) { return b.title + (b.enabled ? "" : " (off)"); };
    return describe(*recorder->btn_record) + " | " + describe(*recorder->btn_play);
  }
  // Null when no modal screen is up or when it is not a mail composer.
  std::shared_ptr<platform::MailComposeViewController> composer(const std::shared_ptr<VoiceRecordingViewController>& tab) {
    return std::dynamic_pointer_cast<platform::MailComposeViewController>(tab->modalViewController());
  }
  static bool exists(const std::filesystem::path& p) { return std::filesystem::exists(p); }

  std::shared_ptr<SpeakHereController> recorder;
};

TEST_F(VoiceTab, ARecordingIsPlayedBackAndMailedAsAWavFileThenRemoved) {
  auto tab = openVoice();
  ASSERT_TRUE(tab);
  EXPECT_GOLDEN(tree(), "voice-tab");
  recordFor(2);
  EXPECT_EQ(buttons(), "Record | Play");
  EXPECT_TRUE(exists(platform::AppFolders::tmp() / "recordedFile.caf"));
  EXPECT_TRUE(exists(platform::AppFolders::documents() / "WavConverted.wav"));

  ASSERT_TRUE(driver.tap("Play"));
  EXPECT_EQ(buttons(), "Record (off) | Stop");
  // Playback has turned Record off, and sendVoiceRecording takes that as not ready. The alert is
  // dismissed before the test goes on.
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(shownAlert()->message, "Please record voice") << "no mail while it plays";
  ASSERT_TRUE(driver.pressAlertButton("Ok"));
  // Half a second more than the two recorded, so playback runs out by itself and no Stop is
  // tapped.
  advance(2.5);  // the end of the recording
  EXPECT_EQ(buttons(), "Record | Play");

  ASSERT_TRUE(driver.tap("Send"));
  // No waiting is needed here: recordFor saw the conversion end, so whenConverted calls back at
  // once.
  auto mail = composer(tab);
  ASSERT_TRUE(mail);
  auto message = mail->message();
  ASSERT_EQ(message.attachments.size(), 1u);
  EXPECT_EQ(message.attachments[0].fileName, "RecordedSound.wav");
  EXPECT_EQ(message.attachments[0].mimeType, "audio/x-wav");
  // Reads the attachment's own bytes, since the file they came from has been removed by now.
  auto wav = platform::WavFile::inspect(message.attachments[0].data);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format.sampleRate, 44100);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_NEAR(wav->duration(), 2.0, 0.05);
  EXPECT_EQ(message.subject, "Voice message");
  EXPECT_EQ(message.to, (std::vector<std::string>{"band@example.com"}));
  // Checked before the mail is sent: the files go when the composer opens.
  EXPECT_FALSE(exists(platform::AppFolders::tmp() / "recordedFile.caf"));
  EXPECT_FALSE(exists(platform::AppFolders::documents() / "WavConverted.wav"));

  ASSERT_TRUE(mail->send());
  advance(0.5);
  EXPECT_FALSE(tab->modalViewController());
  // Nothing is left to send until a new recording.
  ASSERT_TRUE(driver.tap("Send"));
  // convertedFilePath is still set, but its file is gone, so mailConverted stops before any
  // composer is made.
  EXPECT_FALSE(tab->modalViewController());
}

TEST_F(VoiceTab, ButtonsFollowRecordingPlaybackInterruptionsAndRouteChanges) {
  auto& session = platform::AudioSession::shared();
  // The headphones have to be in from the start so that pulling them out later is a real route
  // change.
  session.plugHeadphones(false);
  ASSERT_TRUE(openVoice());
  EXPECT_EQ(buttons(), "Record | Play (off)");
  ASSERT_TRUE(driver.tap("Record"));
  EXPECT_EQ(buttons(), "Stop | Play (off)");
  advance(1);
  // A call ends the recording and starts its copy.
  session.beginInterruption();
  EXPECT_EQ(buttons(), "Record | Play");
  // The copy is written on another queue and may be running or already done, so the test only asks
  // that it has started.
  EXPECT_NE(recorder->conversion(), SpeakHereController::Conversion::None);
  session.endInterruption();
  ASSERT_TRUE(runUntil([&] { return recorder->conversion() != SpeakHereController::Conversion::Running; }));

  ASSERT_TRUE(driver.tap("Play"));
  EXPECT_EQ(buttons(), "Record (off) | Stop");
  session.beginInterruption();
  EXPECT_EQ(buttons(), "Record | Play");
  session.endInterruption();
  EXPECT_EQ(buttons(), "Record (off) | Stop") << "playback resumes after the call";

  // Headphones pulled out: paused; Play resumes; Play again stops.
  session.unplugHeadphones();
  EXPECT_EQ(buttons(), "Record | Play");
  // The bar looks the same whether playback is paused or stopped; only the player tells the two
  // apart.
  EXPECT_TRUE(recorder->player->isPaused());
  ASSERT_TRUE(driver.tap("Play"));
  EXPECT_EQ(buttons(), "Record (off) | Stop");
  EXPECT_FALSE(recorder->player->isPaused());
  // This Stop is the Play button, as Record shows its own title during playback. The tap must stop
  // and not pause or resume again, which needs the pause to have been forgotten on resuming.
  ASSERT_TRUE(driver.tap("Stop"));
  EXPECT_FALSE(recorder->player->isRunning()) << "after a resumed pause, Play stops playback";
  EXPECT_EQ(buttons(), "Record | Play");
}

TEST_F(VoiceTab, WithoutAnAudioInputRecordWaitsForAHeadsetMicrophone) {
  auto& session = platform::AudioSession::shared();
  // Set before the tab opens, so that the recorder already finds no input when it first sets its
  // buttons.
  session.setInputAvailable(false);
  ASSERT_TRUE(openVoice());
  EXPECT_EQ(buttons(), "Record (off) | Play (off)");
  // The tab is open by now, so only the recorder's handling of the route change can turn Record
  // on.
  session.plugHeadphones(true);
  EXPECT_EQ(buttons(), "Record | Play (off)");
}

TEST_F(VoiceTab, TheWavCopyIsStereo44kHz16BitWhateverTheInput) {
  struct Case {
    const char* what;
    double rate;
    int channels;
    const char* shown;
  } cases[] = {{"mono 8 kHz", 8000, 1, "Mono, 8 kHz"}, {"stereo 48 kHz", 48000, 2, "Stereo, 48 kHz"}};
  zvtest::TempDir sounds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A second of a square wave, full scale, the same on every channel.
    platform::PcmBuffer input;
    // The level flips every 40 frames: frames 0 to 39 are -16000, 40 to 79 are 16000. That makes
    // 100 Hz at a rate of 8000 and 600 Hz at 48000. Samples are interleaved, one per channel for
    // each frame.
    input.sampleRate = c.rate;
    input.channels = c.channels;
    for (int frame = 0; frame < static_cast<int>(c.rate); ++frame)
      for (int ch = 0; ch < c.channels; ++ch) input.samples.push_back((frame / 40) % 2 ? 16000 : -16000);
    auto file = sounds.path() / (std::string(c.what) + ".wav");
    // write returns an error, if there is one, so false means the file was written.
    ASSERT_FALSE(platform::WavFile::write(file, input));
    // Both the sound and the hardware format are set before the tab opens, so each case's recorder
    // starts with its own.
    platform::AudioRecorder::setInputSource(file);
    platform::AudioSession::shared().setHardwareFormat(c.rate, c.channels);
    auto tab = openVoice();
    ASSERT_TRUE(tab);
    recordFor(1);
    EXPECT_EQ(recorder->fileDescription->text, c.shown);
    ASSERT_EQ(recorder->conversion(), SpeakHereController::Conversion::Finished);
    auto copy = platform::WavFile::read(recorder->convertedFilePath);
    ASSERT_TRUE(copy.pcm && copy.info);
    EXPECT_EQ(copy.info->format.sampleRate, 44100);
    EXPECT_EQ(copy.info->format.channels, 2);
    EXPECT_EQ(copy.info->format.bitsPerSample, 16);
    // A hundredth of a second is 441 frames at the copy's rate, which leaves room for rounding in
    // the recording and resampling.
    EXPECT_NEAR(copy.pcm->duration(), 1.0, 0.01);
    // The sound survives: both channels carry the wave's full swing.
    std::int16_t low = 0, high = 0;
    for (std::size_t i = 0; i < copy.pcm->samples.size(); ++i) {
      low = std::min(low, copy.pcm->samples[i]);
      high = std::max(high, copy.pcm->samples[i]);
      // Odd indexes hold the second channel, each compared with the first channel's sample of the
      // same frame just before it.
      if (i % 2 == 1) {
        ASSERT_EQ(copy.pcm->samples[i], copy.pcm->samples[i - 1]);
      }
    }
    // Exact peaks can be expected because each level lasts long enough after resampling: 40 frames
    // become about 220 from 8 kHz and about 37 from 48 kHz. A copy that overshot at the edges
    // would fail here too.
    EXPECT_EQ(low, -16000);
    EXPECT_EQ(high, 16000);
    // The next case opens a tab of its own, with a new recorder for the new format.
    closeTab();
  }
}

TEST_F(VoiceTab, SendWaitsForTheCopyAndMailsNothingWhenItFailed) {
  auto tab = openVoice();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(driver.tap("Record"));
  advance(1);
  ASSERT_TRUE(driver.tap("Stop"));
  // Send straight away, while the copy may still be written: the mail
  // follows once it is whole.
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(runUntil([&] { return composer(tab) != nullptr; }));
  // Decoded in full and not just inspected, so that the length is taken from the samples
  // themselves.
  auto wav = platform::WavFile::decode(composer(tab)->message().attachments.at(0).data);
  ASSERT_TRUE(wav.pcm);
  EXPECT_NEAR(wav.pcm->duration(), 1.0, 0.02) << "the whole copy";
  // The first recording's files went when this composer opened, so the last check below cannot
  // trip over an older copy.
  composer(tab)->cancel();
  advance(0.5);

  // A copy that can't be written (a folder stands where it goes): no mail at all.
  ASSERT_TRUE(driver.tap("Record"));
  advance(1);
  // Made before Stop, because stopping is what starts the conversion. The folder holds another
  // one, so it cannot be removed as a plain file or empty folder would be.
  std::filesystem::create_directories(platform::AppFolders::documents() / "WavConverted.wav.partial" / "x");
  ASSERT_TRUE(driver.tap("Stop"));
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(runUntil([&] { return recorder->conversion() != SpeakHereController::Conversion::Running; }));
  // Leaves time for a composer to appear, so that finding none means something.
  advance(0.5);
  EXPECT_EQ(recorder->conversion(), SpeakHereController::Conversion::Failed);
  EXPECT_FALSE(tab->modalViewController());
  EXPECT_FALSE(exists(platform::AppFolders::documents() / "WavConverted.wav")) << "no half-written copy";
}

// A reload whose background picture can't be fetched keeps the one shown.
TEST_F(VoiceTab, ABackgroundThatFailsToComeKeepsTheOneShown) {
  addPicture("stage.png", zvtest::solidPng(8, 8, zvtest::kBlue));
  // Rewrites the tab's feed with another picture name, which the screen sees at its next load.
  const auto withPicture = [&](const std::string& name) {
    writeFeed("voice_recording", kVoiceTab,
              Value::array({Value{{"description", "Leave the band a message."}, {"image", urlOf(name)}}}));
  };
  withPicture("stage.png");
  auto tab = openVoice();
  ASSERT_TRUE(tab);
  settleAll();
  auto shown = tab->imgBackground->image;
  // Without a picture here, the comparison at the end could pass with nothing shown both times.
  ASSERT_TRUE(shown);

  withPicture("gone.png");
  tab->refreshData();
  settleScreen(tab);
  settleAll();
  // Shows that the reload did ask for the new picture; had it not, the old one would stay for the
  // wrong reason.
  EXPECT_EQ(requestsFor("gone.png"), 1u);
  EXPECT_EQ(tab->imgBackground->image, shown);
}

TEST_F(VoiceTab, WithoutAMailAccountTheRecordingIsKeptForALaterTry) {
  auto tab = openVoice();
  ASSERT_TRUE(tab);
  recordFor(1);
  // applySetting gives back something only on failure, so false means the setting was taken.
  ASSERT_FALSE(platform::Device::applySetting("mail=no"));
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->message, "Mail is not setup on your device");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  EXPECT_FALSE(tab->modalViewController());
  // sendVoice returned false before opening a composer, so mailConverted never reached its
  // removals.
  EXPECT_TRUE(exists(platform::AppFolders::tmp() / "recordedFile.caf"));
  EXPECT_TRUE(exists(platform::AppFolders::documents() / "WavConverted.wav"));

  // A mail account added: the same recording goes out, and only then is removed.
  ASSERT_FALSE(platform::Device::applySetting("mail=yes"));
  // Nothing was recorded in between, so this mail can only carry the copy that was kept.
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(runUntil([&] { return composer(tab) != nullptr; }));
  auto wav = platform::WavFile::inspect(composer(tab)->message().attachments.at(0).data);
  ASSERT_TRUE(wav);
  EXPECT_NEAR(wav->duration(), 1.0, 0.05);
  EXPECT_FALSE(exists(platform::AppFolders::documents() / "WavConverted.wav"));
}

// The description comes from a static function, so no tab or recorder is needed.
TEST(VoiceFormatDescription, NamesChannelsAndRateInTheListenersWords) {
  struct Case {
    platform::AudioFormat format;
    const char* text;
  } cases[] = {
      {{44100, 1, 16, false, "lpcm"}, "Mono, 44.1 kHz"},
      {{22050.5, 2, 16, false, "ima4"}, "Stereo, 22.0505 kHz"},
      {{8000, 6, 16, false, std::string("a\\b\x01", 4)}, "6 channels, 8 kHz"},
  };
  // One and two channels have words of their own, while six is shown as a number. The rate is
  // divided by 1000 without padding or rounding: 22050.5 gives 22.0505 and 8000 gives 8. The
  // format's name, even one with a backslash and a control character, does not appear in the text.
  for (const auto& c : cases) EXPECT_EQ(SpeakHereController::fileDescriptionForFormat(c.format), c.text);
}

}  // namespace
}  // namespace zv
