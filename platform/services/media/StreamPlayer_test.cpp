/*
 * Drives the stream player through whole playbacks without network or real waiting: each test
 * declares what a URL should yield, then moves the main run loop by hand. Running until idle lets
 * the load finish, and advancing the clock makes playback progress and the end task fall due.
 */
#include "platform/services/media/StreamPlayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(StreamPlayer, StartsPausesResumesAndStopsAtTheEnd) {
  MediaAsset::declare("http://pod.test/1.mp3", MediaInfo::lasting(60));
  auto player = StreamPlayer::create("http://pod.test/1.mp3");
  std::vector<StreamPlayer::State> states;
  auto token = std::make_shared<int>();
  // Passing the player as the sender limits the record to this player's changes.
  NotificationCenter::defaultCenter().addObserver(
      token, kStreamPlayerStateChangedNotification, [&](const Notification&) { states.push_back(player->state()); },
      player.get());

  player->start();
  EXPECT_TRUE(player->isWaiting());
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(player->isPlaying());
  RunLoop::main().advance(10s);
  player->pause();
  // Longer than the whole stream, so an end task left alive by the pause would show up here.
  RunLoop::main().advance(100s);
  EXPECT_DOUBLE_EQ(player->progress(), 10.0);
  player->pause();  // resumes
  // 10 seconds were played before the pause, so 50 more reach the end of the 60 exactly.
  RunLoop::main().advance(50s);
  EXPECT_EQ(player->state(), StreamPlayer::State::Stopped);
  EXPECT_DOUBLE_EQ(player->progress(), 60.0);
  using S = StreamPlayer::State;
  EXPECT_EQ(states, (std::vector<S>{S::WaitingForData, S::Playing, S::Paused, S::Playing, S::Stopped}));
}

TEST(StreamPlayer, StopWhileStartingReportsNotYetThenStopped) {
  MediaAsset::declare("http://pod.test/1.mp3", MediaInfo::lasting(60));
  auto player = StreamPlayer::create("http://pod.test/1.mp3");
  player->start();
  // The load has not been delivered yet, because the run loop has not run since start().
  EXPECT_FALSE(player->stop());
  EXPECT_TRUE(player->stop());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(player->state(), StreamPlayer::State::Stopped);  // the late load does not start it
}

TEST(StreamPlayer, UnreachableStreamFails) {
  MediaAsset::declare("http://pod.test/bad.mp3",
                      MediaInfo::failing(Error{kMediaErrorDomain, kMediaErrorNetwork, "down"}));
  auto player = StreamPlayer::create("http://pod.test/bad.mp3");
  player->start();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(player->state(), StreamPlayer::State::Failed);
  EXPECT_EQ(player->error()->code, kMediaErrorNetwork);
  // A failed player is already at rest, so stop() reports true and leaves the state alone.
  EXPECT_TRUE(player->stop());
}

TEST(StreamPlayer, OnlyOneSharedPlayerPlays) {
  MediaAsset::declare("http://pod.test/1.mp3", MediaInfo::lasting(60));
  MediaAsset::declare("http://pod.test/2.mp3", MediaInfo::lasting(60));
  EXPECT_FALSE(StreamPlayer::isSharedActive());
  auto first = StreamPlayer::createShared("http://pod.test/1.mp3");
  first->start();
  RunLoop::main().runUntilIdle();
  auto second = StreamPlayer::createShared("http://pod.test/2.mp3");
  EXPECT_EQ(first->state(), StreamPlayer::State::Stopped);
  EXPECT_EQ(StreamPlayer::shared(), second);
  // The slot is process-wide; emptying it also keeps this player out of later tests, which the
  // first check here depends on.
  StreamPlayer::destroyShared();
  EXPECT_FALSE(StreamPlayer::isSharedActive());
}

}  // namespace
}  // namespace platform
