/*
 * Moves the run loop's clock by hand and checks the file player's position, its state and the
 * number of stop notifications, then the error codes for missing, unreadable or unprepared files.
 */
#include "platform/services/media/AudioFilePlayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

fs::path threeSecondFile() {
  fs::path file = AppFolders::tmp() / "recordedFile.caf";
  // 24000 mono samples at 8000 a second last 3 seconds. The constant 1000 is about -30 dB of full
  // scale, so the meter must read above the -40 checked later.
  PcmBuffer pcm{8000, 1, std::vector<std::int16_t>(24000, 1000)};
  EXPECT_FALSE(WavFile::write(file, pcm));
  return file;
}

TEST(AudioFilePlayer, PlaysPausesResumesAndPostsTheStopAtTheEnd) {
  auto player = AudioFilePlayer::create();
  ASSERT_FALSE(player->prepare(threeSecondFile()));
  EXPECT_DOUBLE_EQ(player->duration(), 3.0);
  int stops = 0;
  auto token = std::make_shared<int>();
  NotificationCenter::defaultCenter().addObserver(token, kPlaybackQueueStoppedNotification,
                                                  [&](const Notification&) { ++stops; });

  ASSERT_FALSE(player->start());
  RunLoop::main().advance(1s);
  EXPECT_GT(player->levels().averagePower, -40);
  player->pause();
  EXPECT_TRUE(player->isRunning());
  EXPECT_TRUE(player->isPaused());
  // Longer than the whole file, so an end task that survived the pause would post its stop here.
  RunLoop::main().advance(10s);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
  EXPECT_EQ(stops, 0);

  ASSERT_FALSE(player->start());  // resumes
  RunLoop::main().advance(1.5s);
  EXPECT_DOUBLE_EQ(player->currentTime(), 2.5);
  // 2.5 + 0.5 reaches the 3-second end exactly.
  RunLoop::main().advance(0.5s);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(player->isRunning());

  ASSERT_FALSE(player->start());  // from the beginning again
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
  player->stop();
  RunLoop::main().advance(5s);
  EXPECT_EQ(stops, 1);  // a stop posts nothing
}

TEST(AudioFilePlayer, ReportsMissingOrUnpreparedFiles) {
  auto player = AudioFilePlayer::create();
  EXPECT_EQ(player->start()->code, kMediaErrorNotPrepared);
  EXPECT_EQ(player->prepare(AppFolders::tmp() / "none.caf")->code, kMediaErrorFileNotFound);
  ASSERT_TRUE(files::writeAtomically(AppFolders::tmp() / "text.caf", "not audio"));
  EXPECT_EQ(player->prepare(AppFolders::tmp() / "text.caf")->code, kMediaErrorUnsupportedFormat);
  // A failed prepare() leaves nothing loaded.
  EXPECT_FALSE(player->isPrepared());
}

}  // namespace
}  // namespace platform
